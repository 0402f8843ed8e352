-- Creates an Ardour session (Dummy backend, 48 kHz, 120 bpm 4/4) with one stereo track that plays
-- white noise into SORAVIK. Environment: SESSION_DIR, PLUGIN_TYPE (LV2 or VST3).
local dir = os.getenv ("SESSION_DIR")
local kind = os.getenv ("PLUGIN_TYPE")
AudioEngine:set_backend ("None (Dummy)", "", "")
assert (create_session (dir, "s", 48000))
local tracks = Session:new_audio_track (2, 2, nil, 1, "T", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local track = tracks:front ()
local noise = ARDOUR.LuaAPI.new_luaproc (Session, "ACE Noise")
assert (not noise:isnil ())
track:add_processor_by_index (noise, 0, nil, true)
local plugin
if kind == "LV2" then
  plugin = ARDOUR.LuaAPI.new_plugin (Session, "https://ostrelaudio.com/plugins/soravik", ARDOUR.PluginType.LV2, "")
else
  plugin = ARDOUR.LuaAPI.new_plugin (Session, "SORAVIK", ARDOUR.PluginType.VST3, "")
end
assert (not plugin:isnil (), "SORAVIK " .. kind .. " not found")
track:add_processor_by_index (plugin, 1, nil, true)
Session:save_state ("", false, false, false, false, false)
close_session ()
