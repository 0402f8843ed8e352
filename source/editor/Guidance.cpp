/*
 * Supplies the bilingual help texts for the editor's controls from one fixed table. text finds an
 * entry by its exact key and joins the English and Chinese halves with a line break. forControl
 * maps a parameter identifier to such a key, or builds a general sentence from the control's
 * caption when no key fits. all returns the table's texts in order by way of text, so both give
 * the same wording. Nothing here changes after start-up, and each call builds new strings.
 */
#include "Guidance.h"

namespace corvanile::guidance
{
namespace
{
// Holds plain pointers to string literals, which live as long as the program, so nothing has to be
// freed. Both text halves are UTF-8 bytes and must go through fromUTF8 before display.
struct Entry
{
    // Has to be unique: text stops at the first match, so a second entry with the same key would
    // never be shown and all would return the first one's text twice.
    const char* key;
    const char* english;
    const char* chinese;
};

// Keys: a global parameter identifier, "_" + a band parameter name, or a component role.
// The solo and mute texts get the band name appended by the caller.
const Entry catalogue[] = {
    { "bpm", "Internal tempo when Host Sync is off.", "Host Sync 關閉時使用的內部速度。" },
    { "mix", "Blend original audio and the complete effect, including space. 100% is fully processed.",
      "原音與完整效果的比例；100% 才是完整的切音與空間聲。" },
    { "output", "Final output level. Lower this if CLIP lights up.", "最後的總音量，亮 CLIP 時請降低這裡。" },
    { "swing", "Delay alternate steps to add swing without changing the cycle length.",
      "把交替的格子往後推，增加搖擺感，不改一輪的長度。" },
    { "stereo", "Advance right-channel gates in steps. This changes rhythm, not pan.",
      "把右聲道 Gate 提前幾格，改的是左右節奏，不是音場位置；0 代表兩側節奏對齊。" },
    { "makeupMax",
      "Maximum gate volume compensation. Deliberate velocity stays audible. This is not a limiter.",
      "切音音量最多補回幾 dB，保留你畫的力度差異；這不是限制器。" },
    { "_steps",
      "Number of gate cells. Fixed note keeps each cell's speed; Cycle divisions keeps the whole cycle "
      "length.",
      "一輪有幾格。Fixed note 改格數不變速；Cycle divisions 維持整輪長度，因此每格速度會變。" },
    { "_phase", "Move the starting point within this band's cycle.",
      "移動這段節奏的起點，讓四段頻率彼此錯開。" },
    { "_width", "How long each gate stays open. Increase for longer notes; lower for short pulses.",
      "每格發聲多久；加大較連續，減小像短促脈動。" },
    { "_attack", "Fade-in time for each gate. Short is sharp; longer is softer.",
      "每顆 gate 的淡入時間；短較俐落，長較柔和。" },
    { "_release", "Fade-out time for each gate. Increase to soften the end of each note.",
      "每顆 gate 的淡出時間；加長可讓尾端柔和。" },
    { "_gain", "Level of this frequency band before the final output.",
      "這段頻率的音量，先平衡四段，再調總輸出。" },
    { "_depth", "Depth sets how closely this band follows the step velocities.",
      "Depth 決定這段跟隨格子力度的程度。" },
    { "evolve",
      "Enable Motion, then add evolving ghost notes and softer hits. Protected steps stay unchanged.",
      "先開 Motion，再增加弱音與力度變化；白點保護的格子保持原樣。" },
    { "seed", "Evolution seed: the same number reproduces the same musical variations.",
      "演化的隨機編號；同一編號會重現相同的節奏變化。" },
    { "_interaction",
      "Strength of Yield, Answer or Accent. Motion must be on. 100% Answer follows the source rhythm and "
      "velocity.",
      "與參考頻段互動的程度，需先開 Motion。Answer 到 100% 時跟隨對方的節奏與力度。" },
    { "preset_previous", "Previous factory preset. Export from Manage first if you want to keep edits.",
      "上一個內建預設。切換會替換目前的聲音；要保留修改，先從「管理」匯出。" },
    { "preset_next", "Next factory preset. An asterisk marks edited settings.",
      "下一個內建預設。星號 * 表示目前已有修改。" },
    { "preset_manage",
      "Import/export presets, reset a sound, or choose Precision/Legacy FIR. Precision improves "
      "low-frequency separation with about 23 ms latency; Legacy keeps the earlier low-latency crossover.",
      "匯入／匯出音色、還原預設，或選分頻品質。Precision 分頻更準確，延遲約 23 毫秒；Legacy "
      "保留舊版低延遲分頻。品質切換會改變延遲，建議停播時調整。" },
    { "ui_scale",
      "Interface scale is saved with this plugin instance and DAW project. Scales too large for this "
      "screen are greyed out, and the largest one that fits is shown. Ctrl + and Ctrl - step the scale, "
      "Ctrl 0 returns to 100%.",
      "整個介面的縮放比例，會隨這個插件及 DAW 工程保存。螢幕放不下的比例會變灰，並改用放得下的最大比例。"
      "Ctrl + 與 Ctrl - 逐級縮放，Ctrl 0 回到 100%。" },
    { "host_sync", "Follow DAW tempo and position during playback. Live input still gates while stopped.",
      "播放時跟著 DAW 曲速與位置；停播試彈仍依 DAW 曲速切音，並不需要先按播放。" },
    { "host_tempo", "Host tempo. Change the tempo in your DAW project.",
      "跟著 DAW 的曲速；請到工程修改速度。" },
    { "restart", "Restart the live/internal rhythm. Host playback remains aligned to the timeline.",
      "重起試彈或內部節奏。播放且跟隨 DAW 時，起點仍由工程位置決定。" },
    { "timing",
      "Cycle: meter sets cycle length. Fixed note: each step keeps its duration when Steps changes.",
      "循環細分：拍號決定一輪長度，步數改每格速度。固定音符：每格時值固定，步數只改整段長度。每段可分開選"
      "。" },
    { "rate", "Note duration of each step. T means triplet. Changing Steps keeps the same speed.",
      "固定音符模式下，每格的音符長度。T 是三連音。改步數不會改每格速度。" },
    { "numerator", "Beats in a cycle, used in Cycle divisions mode.", "循環細分模式中，一輪有幾拍。" },
    { "denominator", "Meter beat unit: 4, 8 or 16. Fixed note mode uses note duration instead.",
      "拍號的分母，決定每拍長度；Fixed note 則直接選每格音符。" },
    { "solo", "Solo this frequency band.", "只聽這一段：" },
    { "mute", "Mute this frequency band.", "靜音這一段：" },
    { "motion_enable", "Master switch for band interaction and evolution. The basic gates remain active.",
      "互動與演化的總開關。關閉仍保留四段基本 gate，設定不會消失；各段「不互動」只關閉該段與別段的關係。" },
    { "relation",
      "Independent follows its own pattern; Yield makes room; Answer follows delayed source hits; Accent "
      "emphasizes overlap.",
      "不互動：照自己的節奏。讓位：對方出聲時減弱自己。接話：延後跟著對方格子發聲。重音：交會時保留原力度。先"
      "開上方互動總開關。" },
    { "source",
      "Use this band rhythm as a reference; its audio is not routed here. A muted/excluded source is "
      "ignored.",
      "拿哪一段的節奏來配合，不是把它的聲音送進來。參考段被靜音或獨聽排除時，暫時照自己的圖案。" },
    { "reply", "Answer only: delay measured in source-band steps. Try two steps for a call and response.",
      "只供接話模式：晚幾個「參考頻段的格子」再回應。試兩格可聽到較清楚的你一句、我一句。" },
    { "advanced", "Edit Yield, Answer and Accent for this band.", "調整此頻段的讓位、接話與重音。" },
    { "evolve_slider",
      "Enable Motion, then increase evolution to add ghost notes or soften notes. Protected cells stay "
      "unchanged.",
      "先開互動。演化會加些弱音或柔化音符，再定期回到原圖案；白點格受保護，空圖案不會自行發聲。" },
    { "seed_slider", "The seed reproduces the same variations without overwriting your base pattern.",
      "固定這個編號，每次播放都能重現同一組變化；原圖案不會被覆蓋。" },
    { "return_period",
      "Return to the original pattern after this many bars. Uses the host meter when available.",
      "每幾小節回到原圖案。跟隨 DAW 時使用工程目前拍號，否則用 4/4；關閉互動會暫停演化但保留設定。" },
    { "auto_level",
      "Recover some average level lost to gating, while keeping gaps and step velocity. This is not a "
      "limiter.",
      "補回切音留白造成的部分平均音量損失，不填滿空隙，不抹平你畫的力度。不是限制器；紅色過大提示時降低補償上"
      "限或總輸出。" },
};
} // namespace

// Looks the key up by a linear search that is exact and case-sensitive. Keys that share a
// beginning stay separate: "evolve" and "evolve_slider" are two entries with different texts, and
// asking for one never gives the other.
juce::String text (const juce::String& key)
{
    for (const auto& entry : catalogue)
        if (key == entry.key)
            return juce::String::fromUTF8 (entry.english) + "\n" + juce::String::fromUTF8 (entry.chinese);
    // An unknown key gives an empty string rather than an error, so a misspelt key shows up only
    // as a missing help text.
    return {};
}

// Tests run from the most specific to the most general: whole global identifiers first, then band
// parameter endings, then the fallback. The result is therefore never empty as long as each name
// listed here also has a catalogue entry.
juce::String forControl (const juce::String& parameterId, const juce::String& captionText)
{
    // Adding a global parameter takes two changes, a catalogue entry and its name in this list.
    // With the entry alone, text can find it but forControl still answers with the general
    // sentence.
    for (const char* global : { "bpm", "mix", "output", "swing", "stereo", "makeupMax", "evolve", "seed" })
        if (parameterId == global)
            return text (global);

    // Band parameters share one text per kind, so only the ending is compared: any identifier that
    // ends in "_steps" gets the "_steps" entry, whatever stands before it. The leading underscore
    // is part of the match, so a name that merely ends in "steps" does not qualify.
    for (const char* bandName : { "_steps", "_phase", "_width", "_attack", "_release", "_gain", "_depth" })
        if (parameterId.endsWith (bandName))
            return text (bandName);

    if (parameterId.endsWith ("_interaction"))
        return text ("_interaction");

    // The caption goes into both languages unchanged. A caption of "Tone" begins the English line
    // with "Adjust Tone." and appears again after the first Chinese word. The Chinese pieces are
    // converted one by one because a bare char pointer would be read as ASCII.
    return "Adjust " + captionText + ". Hover other controls for more guidance.\n" +
           juce::String::fromUTF8 ("調整 ") + captionText +
           juce::String::fromUTF8 ("，滑鼠停在其他控制項也能查看中文說明。");
}

// Covers the catalogue only. The general sentence of forControl is built from a caption at run
// time and is not included, and neither is any name a caller appends to a text.
std::vector<juce::String> all()
{
    std::vector<juce::String> texts;
    // Looks every entry up again by its key instead of joining the halves here, so the format is
    // defined in one place. The repeated search costs little with a table this short.
    for (const auto& entry : catalogue)
        texts.push_back (text (entry.key));
    return texts;
}
} // namespace corvanile::guidance
