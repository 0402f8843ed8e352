/*
 * Builds the wording of the guide panel, the about page and two tooltips. Hand-written literals
 * pass through utf8 and makeSections into two section lists, one per language, each built once and
 * then shared by reference. guideText joins both lists into one string through append, with a rule
 * and a heading between them, and aboutText does the same for the about paragraphs. Nothing here
 * draws or depends on a component. The layout of line breaks matters, because HelpPanel finds a
 * section by searching the finished text for its heading as a whole line.
 */
#include "GuideText.h"

#include "Gestures.h"

// Every number in these texts is one the product uses: parameter ranges and defaults of the layout,
// the latencies the processor reports at 48 kHz, the step durations of the clock, the amounts of
// phrase evolution and the preset file format. The guide tests read them back out of the text and
// compare them with the code, so keep the "NAME (range, default)" shape when editing a sentence.

namespace corvanile::guide
{
namespace
{
// Decodes a literal as UTF-8. The plain const char* constructor of juce::String expects ASCII, so
// text with Chinese characters, dashes or arrows has to come through here. The raw characters in
// this file also need a compiler that reads and stores its literals as UTF-8; otherwise the bytes
// are wrong before this function sees them.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// Turns pairs of literals into sections, in the order they are written, which is also the reading
// order of the guide. The pairs hold bare pointers, so they are meant for literals; the strings
// made from them own their text and outlive the list.
std::vector<Section> makeSections (std::initializer_list<std::pair<const char*, const char*>> texts)
{
    std::vector<Section> sections;
    // Heading and body are told apart by position alone. A missing comma between two literals
    // makes the compiler join them into one, which moves body text into the heading.
    for (const auto& [heading, body] : texts)
        sections.push_back ({ utf8 (heading), utf8 (body) });
    return sections;
}

// Writes each section as heading, body and one empty line. A heading "A" with the body "b" becomes
// "A", "b" and an empty line. Every section leaves the text at the start of a fresh line, so the
// next heading or the language rule can follow directly, and each heading stands alone on its line
// as HelpPanel::showSection requires.
void append (juce::String& text, const std::vector<Section>& sections)
{
    for (const auto& section : sections)
    {
        text << section.heading << "\n";
        // A section that is only a heading skips this line. Writing its empty body would add a
        // second line break and leave two empty lines instead of one.
        if (section.body.isNotEmpty())
            text << section.body << "\n";
        text << "\n";
    }
}
} // namespace

// The list is built on the first call and kept, so the returned reference stays valid for later
// callers. Its first entry is the title, which is a heading without a body; guideText relies on
// that order to open with the title line.
const std::vector<Section>& chineseSections()
{
    // The key macros inside these texts are joined to their neighbours by the compiler, so each
    // must expand to a string literal, not to a variable. The timing example follows from 120 BPM:
    // a beat lasts 60000 / 120 = 500 ms and a 4/4 bar 2000 ms. Sixteen cells per cycle give 125 ms
    // each and eight give 250 ms. A fixed 1/16 is a quarter of a beat, 125 ms, so eight of them
    // last 1000 ms, half a bar.
    static const auto sections = makeSections ({
        { "中文入門｜把一個和弦，變成四個互相對話的節奏", "" },

        { "先這樣試",
          "1. 把 SORAVIK 插在會持續發聲的樂器後面，例如 Pad、弦樂或長音合成器，然後按住一個和弦不放。"
          "四個頻段會各自切出自己的節奏，疊成一個完整的律動。\n"
          "2. 點上方的音色名稱，打開音色瀏覽器：左邊是分類，右邊是這個分類的音色。點分類只是瀏覽，不會換掉"
          "目前的聲音；點右邊的音色才會載入，而且瀏覽器會保持開著，可以一個接一個試聽。名稱兩旁的 ‹ › "
          "依序切換全部 24 個內建音色，到最後一個會繞回第一個。\n"
          "3. 第一次建議先聽：「Clean Sixteenths」清楚等距的十六分切音、「Silver Relay」四段輪流接力、"
          "「Breathing Gaps」有呼吸感的留白、「Prismatic Chase」會慢慢演化的追逐。\n"
          "4. HOST SYNC 開著時，DAW 播放中會跟著工程的速度、拍號與位置；停播時照樣切音，直接試彈也有節奏，"
          "速度仍跟著 DAW。關掉 HOST SYNC 就改用 INTERNAL TEMPO（30–300 BPM，預設 120）。"
          "RESTART 讓四段一起從頭開始；跟著 DAW 播放時，起點仍由工程位置決定。" },

        { "四個 Band 是什麼？",
          "把四個頻段想成四位樂手，各自演奏同一個聲音的一部分：\n"
          "• BASS：低頻，聲音最底下的重量。\n"
          "• BODY：中低頻，聲音的身體與溫度。\n"
          "• PRESENCE：中高頻，清晰度與咬字。\n"
          "• AIR：高頻，空氣感與光澤。\n"
          "上方頻譜裡有三個可以拖曳的分頻點：BASS/BODY（60–800 Hz，預設 220 Hz）、"
          "BODY/PRESENCE（900–5000 Hz，預設 1800 Hz）、PRESENCE/AIR（5500–16000 Hz，預設 8000 Hz）。"
          "拖曳它們，決定每位樂手負責哪一段頻率。\n"
          "每一列右邊的 S 是獨奏：按下 S 的頻段才會出聲；M 是靜音。點任一列的面板或上面的控制項，"
          "就會選取那一段。" },

        { "怎麼畫節奏和力度？",
          "每一段有 32 格，格子裡長條的高度就是這一步的力度（0–100 %）。\n"
          "• 點格子裡的某個高度：直接設定力度。\n"
          "• 按住橫向拖曳：一路畫過去，經過的格子連成一條直線。\n"
          "• 滾輪：每格一次微調 2 %。\n"
          "• 右鍵：清除這一格。\n"
          "• Shift＋點：設成 50 %。\n"
          "• " SORAVIK_ALT_KEY "＋點，或 " SORAVIK_SECOND_KEYS_CJK
          "＋點（視窗管理程式不會攔截）：保護這一格，"
          "格子角落出現白點；演化與 Conversation 都不會改它，再點一次解除。\n"
          "• 任何滑桿：雙擊、" SORAVIK_ALT_KEY "＋點或 " SORAVIK_SECOND_KEYS_CJK "＋點，回到預設值。\n"
          "只有 STEPS 以內的格子有作用；暗色的格子要增加 STEPS 才會啟用。\n"
          "DEPTH（0–100 %，預設 100 %）：這段跟隨格子的程度；0 % 等於不切，一直開著。\n"
          "ATTACK（0.5–150 ms，預設 4 ms）：每一下的淡入時間，短較俐落，長較柔和。\n"
          "RELEASE（0.5–250 ms，預設 25 ms）：每一下的淡出時間，在 Gate 結束時剛好收完。\n"
          "GATE LENGTH（5–100 % 的一格，預設 65 %）：每格打開多久；小是短促的脈衝，大就更連貫。"
          "淡入加淡出比 Gate 還長時，兩者會按比例縮短，放進 Gate 裡。\n"
          "GAIN（-24 到 +12 dB，預設 0 dB）：這一段的音量，先平衡四段，再調總輸出。" },

        { "為什麼改 Steps，有時速度也會變？",
          "每一段可以各自選擇時值方式（STEPS 左邊的選單）：\n"
          "• Cycle divisions：一輪的長度由這一段的拍號決定，4/4 就是一小節。STEPS 是把這一輪切成幾格，"
          "所以改 STEPS 會改變每格的速度。\n"
          "• Fixed note：每格固定是一個音符長度（1/4、1/8、1/16、1/32、1/8T、1/16T），改 STEPS "
          "只改變圖案有多長，每格速度不變。\n"
          "以 120 BPM、4/4 為例，一小節是 2000 ms：\n"
          "Cycle divisions：16 格 → 每格 125 ms（十六分音符）；8 格 → 每格 250 ms（八分音符）。\n"
          "Fixed note 1/16：16 格 → 每格 125 ms；8 格 → 每格 125 ms，圖案每半小節重複一次。\n"
          "T 代表三連音：1/8T 一拍三格，1/16T 一拍六格。\n"
          "拍號（分子 1–16，分母 4、8 或 16）可以每段不同，例如一段 7/8 配上其他 4/4，會慢慢錯開再對齊。" },

        { "Motion｜讓四位樂手互相聽見彼此",
          "MOTION 是互動與演化的總開關。關掉時四段照自己的圖案播放，所有設定都保留，打開就恢復。\n"
          "每一段下方的「+ ADVANCED RELATIONSHIPS」打開這一段的進階關係：模式、來源、延遲與 "
          "AMOUNT（0–100 %，預設 70 %）。按「- "
          "ADVANCED」收起；收起只是把編輯器收起來，關係照樣作用，不會被略過。"
          "收起後的摘要行寫出目前的關係，例如「Answer / FROM BASS / 70% / ENABLED」。\n"
          "四種模式：\n"
          "• Independent：只照自己的圖案。\n"
          "• Yield：來源那一段出聲時，這一段退讓變小。\n"
          "• Answer：晚一點跟著來源的節奏回答。延遲（0.5、1、2 或 4 格，預設 1 格）以來源頻段的格子計算，"
          "回答時用的是這一段自己的 Gate 長度、淡入與淡出。\n"
          "• Accent：和來源一起出聲的地方保留原力度，來源沉默時這一段最多減弱一半。\n"
          "來源只是節奏參考，不會把它的聲音送過來；來源被靜音或被 Solo 排除時，關係暫停。\n"
          "EVOLUTION（0–100 %，預設 0 %）在樂句裡加入弱音、柔化部分重拍。"
          "EVOLUTION 100 % 時，樂句中段約有 35 % 未受保護的格子會改變：被改的重拍降到原力度的 35 %；"
          "新加的弱音介於 35–70 %。每個樂句的第一小節回到原圖案。"
          "RETURN（2、4、8 或 16 小節，預設 8 小節）決定樂句多長；SEED（1–999，預設 17）相同，"
          "就會重現同一組變化。" },

        { "Conversation｜讓四個聲部一起編曲",
          "按 Motion 區的 CONVERSATION 打開面板，先從「TRY A COMBINATION...」選一組試聽：\n"
          "• Relay / Borrowed voices：聲部輪流說話，借用前一位的動機。\n"
          "• Pocket / More breathing room：限制同時出聲的聲部，留出空間。\n"
          "• Phrase / Four-bar story：四小節的起承轉合。\n"
          "• Handoff / Timbre wave：聲音重心在頻段之間流動。\n"
          "• Ensemble / Breathe together：一起重音，一起呼吸。\n"
          "• Full Conversation：五項一起。\n"
          "選一組會立刻作用，並把四段的進階關係切回 Independent，原本的來源、延遲與 AMOUNT 保留；"
          "畫好的格子、速度與音量都不變。想保留目前的安排，請先匯出。\n"
          "五個段落：Relay 接力（Echo 模仿、Contrast 晚半格柔和回答、Complete 延續再收尾）；"
          "Pocket（1–4 voices，預設 2）限制同時出聲的力度，PRIORITY 高的先留下；"
          "Phrase 安排 2、4 或 8 小節的樂句（Build + Fill、Call + Rest、Rise + Reset）；"
          "Handoff 把聲音重心交給下一個頻段，不移動分頻點，也不加大音量；"
          "Ensemble 在小節開頭一起重音，或在句尾一起收輕。\n"
          "每段卡片：勾選頻段名稱表示參加；KEEP RHYTHM 讓這一段的節奏不被改寫；白點保護的格子也維持原樣。" },

        { "音量變小時怎麼辦？",
          "切音會在聲音裡留下空隙，平均音量自然變小，這是正常的。\n"
          "AUTO LEVEL（預設開啟）補回一部分因切音損失的平均音量。它只看 Gate 的形狀，不看你畫的力度，"
          "所以刻意畫輕的格子仍然是輕的。\n"
          "MAX MAKEUP（0–12 dB，預設 6 dB）是補償的上限。它不是限制器，不會壓住峰值。\n"
          "CLIP 亮起表示輸出到了滿格：請降低 OUTPUT（-24 到 +12 dB，預設 0 dB）或 MAX MAKEUP。\n"
          "MIX（0–100 %，預設 100 %）是原音與效果的比例。" },

        { "保存、切換與匯入",
          "瀏覽不等於載入：在音色瀏覽器裡點分類只是看看，點音色才會換掉目前的聲音。\n"
          "音色名稱後面出現「 *」表示設定已經改過。要保留修改，切換前先用 Manage 的"
          "「Export current sound...」匯出成 .corvanile 檔。\n"
          "「Import .corvanile preset...」匯入 .corvanile 檔，匯入的聲音出現在瀏覽器的 User 分類。"
          "檔案有問題時會顯示原因，目前的聲音不會改變。\n"
          "分頻品質在 Manage 裡選：Precision FIR（預設，低頻分得更準，延遲約 23 ms，48 kHz 時 1088 samples）"
          "或 Legacy FIR（延遲 256 samples，48 kHz 時約 5.3 ms）。切換會改變回報給 DAW 的延遲，"
          "建議停播時再切換。\n"
          "匯入音色不會改變介面縮放（75–200 %）；縮放跟著這個插件與工程保存。" },
    });
    return sections;
}

// Holds the English reference under the same rules as the Chinese list. The two are not
// translations line by line: the sections are divided differently and some details appear in one
// language alone. Nothing pairs entries by index, so sections can be added to either list
// separately.
const std::vector<Section>& englishSections()
{
    // Ranges and defaults that both languages mention are typed out twice, so a changed value,
    // such as the default GATE LENGTH of 65 %, must be edited in both lists. Quoted menu captions
    // are typed by hand too. The latencies are samples divided by the rate: 1088 / 48000 is about
    // 22.7 ms, given as 23, and 256 / 48000 is about 5.3 ms. A changed hit at 80 % velocity drops
    // to 0.35 × 80 = 28 %.
    static const auto sections = makeSections ({
        { "Get a rhythm going",
          "SORAVIK splits a sound into four frequency bands and opens and closes each band with its own "
          "step pattern.\n"
          "1. Insert it after a sustained instrument (a pad, strings, a held synth) and hold a chord.\n"
          "2. Click the preset name to open the browser: categories on the left, sounds on the right. "
          "Choosing a category only browses; clicking a sound loads it, and the browser stays open so you "
          "can audition one after another. The ‹ › arrows step through all 24 factory presets and wrap "
          "around at the ends.\n"
          "3. Good first listens: \"Clean Sixteenths\", \"Silver Relay\", \"Breathing Gaps\", "
          "\"Prismatic Chase\".\n"
          "4. With HOST SYNC on, playback follows the project's tempo, meter and position; while the "
          "transport is stopped the gates keep running at the host tempo, so live playing is gated too. "
          "With HOST SYNC off, INTERNAL TEMPO (30–300 BPM, default 120) drives the clock. RESTART starts "
          "every band from the top together; during synced playback the project position still decides.\n"
          "The four bands are BASS, BODY, PRESENCE and AIR. Drag the three crossover points in the "
          "spectrum to choose where they meet: BASS/BODY (60–800 Hz, default 220 Hz), "
          "BODY/PRESENCE (900–5000 Hz, default 1800 Hz), PRESENCE/AIR (5500–16000 Hz, default 8000 Hz). "
          "S solos a band, M mutes it.\n"
          "Hover any control for English and Chinese guidance." },

        { "Step timing",
          "Each band chooses its own timing in the menu left of STEPS:\n"
          "- Cycle divisions: the band's meter sets the length of one cycle (4/4 is one bar), and STEPS "
          "divides that cycle. Changing STEPS changes the speed of every cell.\n"
          "- Fixed note: every cell lasts one note value (1/4, 1/8, 1/16, 1/32, 1/8T, 1/16T). Changing "
          "STEPS only changes the length of the pattern.\n"
          "At 120 BPM in 4/4 one bar lasts 2000 ms:\n"
          "Cycle divisions: 16 cells → 125 ms per cell (sixteenth notes); 8 cells → 250 ms per cell "
          "(eighth notes).\n"
          "Fixed note 1/16: 16 cells → 125 ms per cell; 8 cells → 125 ms per cell, and the pattern repeats "
          "every half bar.\n"
          "T means triplet: 1/8T gives three cells per beat, 1/16T six.\n"
          "The meter (numerator 1–16, denominator 4, 8 or 16) can differ per band: a 7/8 band against 4/4 "
          "bands drifts apart and meets again." },

        { "Velocity and shape",
          "Each band has 32 cells; the height of a cell's bar is that step's velocity (0–100 %).\n"
          "- Click at a height to set the velocity; drag across cells to draw a straight line.\n"
          "- The wheel fine-tunes a cell by 2 % per notch.\n"
          "- Right-click clears a cell; Shift-click sets 50 %.\n"
          "- " SORAVIK_ALT_KEY "-click, or " SORAVIK_SECOND_KEYS
          "-click (which window managers leave alone), "
          "protects a cell from evolution and Conversation: a white dot marks it; the same click again "
          "releases it.\n"
          "- Any slider returns to its default with a double-click, " SORAVIK_ALT_KEY
          "-click or " SORAVIK_SECOND_KEYS "-click.\n"
          "Only cells within STEPS play; dark cells wake up when you raise STEPS.\n"
          "DEPTH (0–100 %, default 100 %): how fully the band follows its gates; 0 % leaves it open.\n"
          "ATTACK (0.5–150 ms, default 4 ms): fade-in of each gate; short is sharp, long is soft.\n"
          "RELEASE (0.5–250 ms, default 25 ms): fade-out of each gate, finished exactly at the end of the "
          "gate.\n"
          "GATE LENGTH (5–100 % of the cell, default 65 %): how long each gate stays open. When attack "
          "plus release is longer than the gate, both shrink in proportion to fit.\n"
          "GAIN (-24 to +12 dB, default 0 dB): level of the band before the output." },

        { "Motion",
          "MOTION is the master switch for relationships and evolution. Off, every band plays its own "
          "pattern and all settings are kept.\n"
          "\"+ ADVANCED RELATIONSHIPS\" under a band opens its relationship: mode, source, delay and "
          "AMOUNT (0–100 %, default 70 %). \"- ADVANCED\" closes the editor only; closing never bypasses the "
          "relationship. The summary line then shows it, for example \"Answer / FROM BASS / 70% / "
          "ENABLED\".\n"
          "- Independent: the band plays its own pattern.\n"
          "- Yield: the band makes room while its source plays.\n"
          "- Answer: the band follows the source's rhythm after a delay (0.5, 1, 2 or 4 steps of the source "
          "band, default 1 step), shaped by its own gate length, attack and release.\n"
          "- Accent: hits shared with the source keep their velocity; where the source is silent the band "
          "is softened by up to half.\n"
          "The source is a rhythm reference, never an audio route. A muted or solo-excluded source pauses "
          "the relationship.\n"
          "EVOLUTION (0–100 %, default 0 %) adds ghost notes and softens hits within a phrase. At EVOLUTION "
          "100 % the middle of a phrase changes about 35 % of the unprotected steps: a changed hit drops to "
          "35 % of its velocity; a new ghost note lies between 35 and 70 %. The first bar of every phrase "
          "plays the saved pattern. RETURN (2, 4, 8 or 16 bars, default 8 bars) sets the phrase length; "
          "the same SEED (1–999, default 17) always gives the same variations." },

        { "Conversation",
          "Open the panel with the CONVERSATION button in the Motion section and audition a combination "
          "from \"TRY A COMBINATION...\". It takes effect at once and sets every band's relationship to "
          "Independent, keeping its source, delay and amount; drawn gates, tempo and gains stay. Export "
          "first to keep the current arrangement.\n"
          "The five sections:\n"
          "- Relay: a speaker borrows the previous speaker's motif on its own grid. Echo imitates, Contrast "
          "replies half a step later with softer motifs, Complete carries on and closes the turn.\n"
          "- Pocket (1–4 voices, default 2): limits how much plays at once; higher PRIORITY (0–100 %, "
          "default 50 %) stays in front.\n"
          "- Phrase: shapes a 2, 4 or 8-bar story. Build + Fill grows and adds a soft ending fill; "
          "Call + Rest answers and then leaves space; Rise + Reset swells toward the next phrase.\n"
          "- Handoff: passes prominence from band to band (Forward, Reverse, Pendulum) without panning, "
          "moving crossovers or adding gain.\n"
          "- Ensemble: a shared accent at the bar opening, a shared breath at the phrase end, or both.\n"
          "Each band card: the band switch joins the conversation; KEEP RHYTHM keeps the band's own rhythm; "
          "white protected cells never change.\n"
          "Advanced relationships run first, then Conversation: Yield with Pocket can lower a band twice, "
          "Answer with Relay can reshape replies, Accent with Ensemble can reshape accents. Set them to "
          "Independent to hear Conversation alone." },

        { "Level and presets",
          "Gating leaves gaps, so the average level drops. AUTO LEVEL (on by default) restores part of it "
          "from the gate shapes alone, so quiet cells you drew stay quiet. MAX MAKEUP (0–12 dB, default "
          "6 dB) caps that compensation; it is not a limiter. When CLIP lights, lower OUTPUT (-24 to +12 dB, "
          "default 0 dB) or MAX MAKEUP. MIX (0–100 %, default 100 %) blends the original with the effect.\n"
          "Browsing is not loading: categories only browse, a sound loads when you click it. A \" *\" after "
          "the name marks an edited sound; export it with Manage > \"Export current sound...\" before "
          "switching. \"Import .corvanile preset...\" brings a file in (it appears under User); a bad file "
          "shows why and changes nothing.\n"
          "New preset files are written in format 2; files in formats 1 and 2 import.\n"
          "Crossover quality, in Manage: Precision FIR (the default, with about 23 ms latency, 1088 "
          "samples at 48 kHz) or Legacy FIR (256 samples, about 5.3 ms at 48 kHz). Switching changes the "
          "latency the host compensates, so switch while stopped. Imported presets keep the interface "
          "scale (75–200 %)." },
    });
    return sections;
}

juce::String languageRule()
{
    // The count is in characters, not bytes: the line symbol takes three bytes in UTF-8, so it is
    // decoded first and then repeated 40 times.
    return juce::String::repeatedString (utf8 ("─"), 40);
}

// Assembles the guide anew on each call and returns it by value. HelpPanel calls it once, in its
// constructor, and later searches the text held by its editor, so the string and the headings in
// the section lists have to stay in step.
juce::String guideText()
{
    juce::String text;
    append (text, chineseSections());
    // The last Chinese section already ends with an empty line, so the rule needs no break before
    // it. The two breaks after the heading end its line and add the empty line that separates it
    // from the first English section.
    text << languageRule() << "\n" << englishReferenceHeading << "\n\n";
    append (text, englishSections());
    // append leaves a line break and an empty line after the last section too. Trimming them ends
    // the text on its last visible character, so the panel has no blank space to scroll into.
    return text.trimEnd();
}

// Returns the about page in display order. Line breaks inside a paragraph separate a heading from
// its text or one language from the other; the empty lines between paragraphs are added by
// aboutText.
std::vector<juce::String> aboutParagraphs()
{
    // Only the credits contain Chinese and go through utf8; the other literals are ASCII and
    // convert directly. The manufacturer is wrapped in a juce::String because two plain literals
    // cannot be added with +. The credits state that the measurements are free to use when their
    // authors are cited, so that paragraph has to keep the citation when the page is reworded.
    return { "Four bands. Interlocking motion.",
             "Shape a sustained sound into four rhythmic voices. Motion lets the bands make room, answer and "
             "share accents, while phrase evolution develops the pattern. Optional per-gate Stage positions "
             "add stereo or spatial movement.",
             juce::String (JucePlugin_Manufacturer) + "\nVersion " + JucePlugin_VersionString,
             utf8 (
                 "DATA CREDITS\nStage Binaural renderer: MIT KEMAR head-related measurements (normal "
                 "pinna) by Bill Gardner and Keith Martin, MIT Media Laboratory, 1994, free to use when the "
                 "authors are cited; read with libmysofa.\n"
                 "舞台雙耳渲染：MIT KEMAR 頭部相關量測（標準耳廓），Bill Gardner 與 Keith Martin，"
                 "MIT 媒體實驗室，1994 年；註明作者即可自由使用；以 libmysofa 讀取。"),
             "Built with JUCE.",
             "COMPATIBILITY\nPreviously named Corvanile. Legacy plugin identifiers, bundle filenames and "
             ".corvanile preset files are retained for existing projects." };
}

juce::String aboutText()
{
    juce::StringArray paragraphs;
    for (const auto& paragraph : aboutParagraphs())
        paragraphs.add (paragraph);
    // The separator goes between paragraphs and not after the last one, so no trimming is needed
    // here, unlike in guideText.
    return paragraphs.joinIntoString ("\n\n");
}

juce::String aboutCloseGuidance()
{
    // English comes first, then a line break, then Chinese. The tooltip layout treats each line as
    // its own paragraph and picks the font size per paragraph, so putting both languages on one
    // line would set the English at the Chinese size.
    return "Close About. Escape also closes this page.\n" + utf8 ("關閉產品資訊，也可以按 Escape。");
}

juce::String aboutButtonGuidance()
{
    return "Product information, version and credits.\n" + utf8 ("產品資訊、版本與致謝。");
}

// Four strings cover the whole namespace: guideText contains both section lists, the rule and the
// reference heading, and aboutText contains the about paragraphs. A new text that is not part of
// one of these must be added here, or the glyph check never sees its characters.
std::vector<juce::String> allTexts()
{
    return { guideText(), aboutText(), aboutCloseGuidance(), aboutButtonGuidance() };
}
} // namespace corvanile::guide
