/*
 * Holds the built-in sounds as constant tables and turns a chosen one into a flat list of
 * parameter ids and values. An index picks a row of the bank, and that position also decides the
 * category and whether the sound gets its own crossovers, so the order of the rows carries
 * meaning. The lookups hand out pointers and references into the tables, while factoryTargets
 * builds a new list: parameter defaults first, then the settings shared by the bands, then each
 * band's timing, shape, steps and relation. The tables are constant, so calls may come in any
 * order.
 */
#include "presets/FactoryBank.h"

#include <algorithm>

#include <cstring>
#include <vector>

namespace corvanile
{
namespace
{
using namespace choice;

// These short names let the bank rows read as plain words, next to the band names, reply delays
// and step modes that the choice namespace supplies.
constexpr Relation independent = Relation::independent;
constexpr Relation yield = Relation::yield;
constexpr Relation answer = Relation::answer;
constexpr Relation accent = Relation::accent;

// Default motion: independent, source bass, amount 0, reply of one step. It fills the motion slots
// of bands that follow no other band, and factoryTargets also uses it for band 0, which has no
// slot of its own.
constexpr FactoryMotion alone{};

// One name per run of four presets, 24 / 4 = 6 in all, matched by position. Moving a row in the
// bank can therefore move it to another category. Keep the preset count a multiple of the group
// size: with 25 presets the array would still have six names, but index 24 would ask for a
// seventh.
const std::array<const char*, factoryPresetCount / factoryPresetsPerCategory> categoryNames{
    "SIXTEENTH PULSES", "MOTION SIXTEENTHS", "CALL & RESPONSE",
    "PULSE & GROOVE",   "BROKEN RHYTHMS",    "EVOLVING TEXTURES"
};

// clang-format off
const std::array<FactoryPreset, factoryPresetCount> bank { {
    { "Clean Sixteenths", -3.3f, 0.0f, 1.0f, 0.0f, fourBars, 439.0f,
      { {
          { "9999999999999999", sixteenth, 0.43f, 1.0f, 7.0f, 1.0f, 0.0f },
          { "9999999999999999", sixteenth, 0.43f, 1.0f, 7.0f, 1.0f, 0.0f },
          { "9999999999999999", sixteenth, 0.4f, 0.7f, 6.0f, 1.0f, -1.0f },
          { "9999999999999999", sixteenth, 0.36f, 0.5f, 5.0f, 1.0f, -2.0f }
      } },
      { { alone, alone, alone } },
      "Four clear, evenly spaced cuts per beat. Hold a chord to hear the full sixteenth-note pulse.",
      "每拍四下、清楚等距的十六分切音；按住和弦即可聽見完整脈動。" },
    { "Accented Sixteenths", -2.3f, 0.0f, 1.0f, 0.0f, fourBars, 456.0f,
      { {
          { "9666966696669666", sixteenth, 0.48f, 1.5f, 9.0f, 1.0f, 0.0f },
          { "9777977797779777", sixteenth, 0.46f, 1.5f, 9.0f, 1.0f, 0.0f },
          { "9696969696969696", sixteenth, 0.4f, 1.0f, 7.0f, 1.0f, -1.0f },
          { "7676767676767676", sixteenth, 0.32f, 0.7f, 6.0f, 1.0f, -2.0f }
      } },
      { { alone, alone, alone } },
      "Every sixteenth sounds, with a stronger first hit on each beat. Straight and grounded.",
      "每一格十六分都會發聲，每拍第一下較重，保持清楚直拍。" },
    { "Tight Sixteenth Drive", -3.6f, 0.0f, 1.0f, 0.0f, fourBars, 473.0f,
      { {
          { "9999999999999999", sixteenth, 0.3f, 0.8f, 6.0f, 1.0f, 0.0f },
          { "9999999999999999", sixteenth, 0.28f, 0.7f, 6.0f, 1.0f, 0.0f },
          { "9696969696969696", sixteenth, 0.24f, 0.5f, 5.0f, 1.0f, 0.0f },
          { "7979797979797979", sixteenth, 0.2f, 0.5f, 4.0f, 1.0f, -2.0f }
      } },
      { { alone, alone, alone } },
      "Short, dry sixteenth-note strikes with small upper-band accents.",
      "短促乾脆的十六分推進，中高頻有小幅重音，不跳過任何一格。" },
    { "Soft Sixteenth Ripple", -2.0f, 0.0f, 1.0f, 0.0f, fourBars, 490.0f,
      { {
          { "9999999999999999", sixteenth, 0.56f, 4.0f, 12.0f, 1.0f, 0.0f },
          { "9797979797979797", sixteenth, 0.58f, 7.0f, 14.0f, 1.0f, 0.0f },
          { "9797979797979797", sixteenth, 0.52f, 5.0f, 12.0f, 1.0f, -1.0f },
          { "7676767676767676", sixteenth, 0.46f, 4.0f, 10.0f, 1.0f, -2.0f }
      } },
      { { alone, alone, alone } },
      "Rounded sixteenth-note ripples, with enough space between hits to keep the count clear.",
      "起音圓潤的十六分漣漪，每下之間保留空隙，仍能清楚數出每拍四下。" },
    { "Silver Relay", -1.7f, 0.0f, 1.0f, 0.0f, fourBars, 541.0f,
      { {
          { "9666966696669666", sixteenth, 0.26f, 0.7f, 5.0f, 1.0f, -4.0f },
          { "9494949494949494", sixteenth, 0.24f, 0.7f, 5.0f, 1.0f, -1.0f },
          { "9000009000000000", sixteenth, 0.18f, 0.5f, 4.0f, 1.0f, 2.0f },
          { "9000600090003000", sixteenth, 0.24f, 0.5f, 5.0f, 1.0f, 1.0f }
      } },
      { { { accent, air, 0.7f, oneStep }, { answer, air, 1.0f, halfStep }, { answer, body, 0.9f, twoSteps } } },
      "Dry, bright sixteenth ticks with short answers between the beat positions.",
      "乾脆明亮的十六分短點，在拍點之間以短音接話；不加入音場移動。" },
    { "Countercurrent", -5.0f, 0.0f, 1.0f, 0.0f, fourBars, 558.0f,
      { {
          { "9777977797779777", sixteenth, 0.68f, 0.7f, 10.0f, 1.0f, -1.0f },
          { "9999999999999999", sixteenth, 0.7f, 0.7f, 10.0f, 1.0f, 1.0f },
          { "9000000090000000", sixteenth, 0.94f, 14.0f, 55.0f, 1.0f, -2.0f, { 4, 0, fixedNoteLength, 0.25f } },
          { "9000000090000000", sixteenth, 0.75f, 10.0f, 45.0f, 1.0f, 0.0f }
      } },
      { { { yield, presence, 0.88f, oneStep }, { accent, bass, 0.7f, oneStep }, { answer, presence, 1.0f, fourSteps } } },
      "Broad sixteenth pulses are sucked back by a slow upper call, then swell into its gaps. Heavy breathing, not tiny ticks.",
      "寬厚十六分遇到較慢的高頻呼喚會明顯退讓，再從空隙鼓起；像反向抽吸，和短促亮點有明顯區別。" },
    { "Clockwork Spiral", -0.6f, 0.0f, 1.0f, 0.8f, twoBars, 575.0f,
      { {
          { "9999999999999999", sixteenth, 0.25f, 0.5f, 4.0f, 1.0f, -5.0f },
          { "9797979797979797", sixteenth, 0.22f, 0.5f, 4.0f, 1.0f, -1.0f },
          { "900060009000600090006000", thirtySecond, 0.2f, 0.5f, 4.0f, 1.0f, 2.0f },
          { "99009900990099009900990099009900", thirtySecond, 0.18f, 0.5f, 4.0f, 1.0f, 1.0f }
      } },
      { { { accent, presence, 1.0f, oneStep }, { yield, air, 0.8f, oneStep }, { answer, presence, 0.65f, halfStep } } },
      "Brittle 32nd-note doublets and three-beat gears race over a protected sixteenth anchor. The upper rhythm changes every phrase.",
      "脆亮三十二分雙擊與三拍長度齒輪，疊在穩定十六分底座上；高頻會隨句子換碎拍，速度與密度明顯不同。" },
    { "Prismatic Chase", -4.5f, 0.58f, 1.0f, 0.3f, eightBars, 592.0f,
      { {
          { "9666966696669666", sixteenth, 0.38f, 3.0f, 9.0f, 1.0f, -3.0f },
          { "9555955595559555", sixteenth, 0.54f, 14.0f, 14.0f, 1.0f, -2.0f },
          { "99999999", eighth, 0.94f, 35.0f, 75.0f, 0.85f, 2.0f },
          { "90006000", quarter, 0.9f, 25.0f, 80.0f, 1.0f, 0.0f }
      } },
      { { { yield, air, 0.35f, oneStep }, { answer, air, 0.4f, fourSteps }, { accent, presence, 0.7f, oneStep } } },
      "Rounded, swung sixteenths carry soft eighth-note blooms and late replies. Warm and loping instead of straight and clipped.",
      "圓潤帶搖擺的十六分，托住柔軟八分長音與延後回答；聽起來較暖、較鬆，不是直拍短切音。" },
    { "Breathing Gaps", -1.2f, 0.0f, 1.0f, 0.0f, fourBars, 167.0f,
      { {
          { "9000000090000000", sixteenth, 0.68f, 5.0f, 65.0f, 0.8f, 0.0f },
          { "9999999999999999", sixteenth, 0.9f, 12.0f, 85.0f, 0.9f, 0.0f },
          { "9090909090909090", sixteenth, 0.6f, 8.0f, 60.0f, 0.75f, -1.0f },
          { "0060004000600040", sixteenth, 0.4f, 3.0f, 30.0f, 0.65f, -2.0f }
      } },
      { { { yield, bass, 0.82f, oneStep }, { yield, bass, 0.6f, oneStep }, alone } },
      "The mids duck around the low pulse, then fill its gaps.",
      "中頻遇到低頻脈動時讓開，再填入空隙，形成呼吸感。" },
    { "Soft Replies", -0.5f, 0.0f, 1.0f, 0.0f, fourBars, 184.0f,
      { {
          { "9000006090000000", sixteenth, 0.58f, 3.0f, 40.0f, 0.8f, 0.0f },
          { "9000500090005000", sixteenth, 0.5f, 8.0f, 70.0f, 0.72f, -1.0f },
          { "9999999999999999", sixteenth, 0.45f, 12.0f, 85.0f, 0.9f, -2.0f },
          { "6000400060004000", sixteenth, 0.32f, 6.0f, 65.0f, 0.6f, -3.0f }
      } },
      { { { yield, bass, 0.4f, oneStep }, { answer, bass, 0.85f, oneStep }, { answer, bass, 0.65f, twoSteps } } },
      "A lower call is answered by a softer upper phrase one step later.",
      "低頻先呼喚，上方較輕的句子延後一格回應。" },
    { "Interlocking Echoes", -0.5f, 0.0f, 1.0f, 0.0f, fourBars, 201.0f,
      { {
          { "9000007000006000", sixteenth, 0.48f, 2.0f, 30.0f, 0.65f, 0.0f },
          { "9999999999999999", sixteenth, 0.45f, 3.0f, 38.0f, 0.72f, 0.0f },
          { "9999999999999999", sixteenth, 0.36f, 2.0f, 28.0f, 0.78f, -1.0f },
          { "9999999999999999", sixteenth, 0.24f, 1.0f, 22.0f, 0.85f, -2.0f }
      } },
      { { { answer, bass, 1.0f, halfStep }, { answer, bass, 1.0f, oneStep }, { answer, bass, 1.0f, twoSteps } } },
      "Three upper bands answer the original low pattern at half, one and two source steps.",
      "三個上方頻段分別延後半格、一格、兩格，回答同一條原始低頻節奏。" },
    { "Swelling Chorus", -1.9f, 0.0f, 1.0f, 0.0f, fourBars, 218.0f,
      { {
          { "90006000", eighth, 0.85f, 35.0f, 125.0f, 0.4f, 0.0f },
          { "9000507090005070", sixteenth, 0.8f, 28.0f, 110.0f, 0.65f, 0.0f },
          { "0090700000907000", sixteenth, 0.72f, 24.0f, 100.0f, 0.65f, -1.0f },
          { "6000400060004000", sixteenth, 0.68f, 18.0f, 90.0f, 0.5f, -2.0f }
      } },
      { { { accent, bass, 0.7f, oneStep }, { accent, body, 0.65f, oneStep }, { accent, bass, 0.45f, oneStep } } },
      "Broad pulses bloom where the bands overlap, without hard chopping.",
      "頻段節奏重疊處會鼓起，整體寬厚流動，不是生硬切斷。" },
    { "Velvet Pulse", -2.3f, 0.0f, 1.0f, 0.0f, fourBars, 31.0f,
      { {
          { "9999999999999999", sixteenth, 0.95f, 15.0f, 90.0f, 0.18f, -0.5f },
          { "9000600090006000", sixteenth, 0.78f, 12.0f, 65.0f, 0.65f, 0.0f },
          { "9000500090005000", sixteenth, 0.68f, 10.0f, 55.0f, 0.72f, -1.0f },
          { "7000400070004000", sixteenth, 0.6f, 8.0f, 60.0f, 0.55f, -2.0f }
      } },
      { { alone, alone, alone } },
      "Soft, rounded pulses with a steady low foundation. Try sustained keys or pads.",
      "柔和圓潤的脈動，低頻保持穩定；適合長音鍵盤與鋪底。" },
    { "Pocket Skip", 0.6f, 0.16f, 1.0f, 0.0f, fourBars, 48.0f,
      { {
          { "9000007090000600", sixteenth, 0.7f, 3.0f, 45.0f, 0.7f, 0.0f },
          { "0090600000906000", sixteenth, 0.48f, 2.0f, 28.0f, 0.92f, 0.0f },
          { "5000703050007030", sixteenth, 0.38f, 1.0f, 20.0f, 0.9f, -1.0f },
          { "0060004000600040", sixteenth, 0.3f, 1.0f, 16.0f, 0.8f, -2.0f }
      } },
      { { { yield, bass, 0.72f, oneStep }, { accent, body, 0.85f, oneStep }, { answer, body, 0.65f, halfStep } } },
      "Bass clears a hole in the skipping mids; bright replies land half a source step later.",
      "低頻先讓中頻空出位置，亮音延後半個來源格接話；Interaction 可調互動力度。" },
    { "Glass Ticks", -1.7f, 0.0f, 1.0f, 0.0f, fourBars, 65.0f,
      { {
          { "99999999", sixteenth, 1.0f, 20.0f, 100.0f, 0.08f, -1.0f },
          { "90005000", sixteenth, 0.65f, 5.0f, 40.0f, 0.4f, -1.0f },
          { "9090609090906090", sixteenth, 0.23f, 0.8f, 12.0f, 1.0f, 0.0f },
          { "9060306090603060", sixteenth, 0.16f, 0.5f, 9.0f, 1.0f, 1.0f }
      } },
      { { alone, alone, alone } },
      "Fine bright ticks over a held low end. Try a rich pad or noisy texture.",
      "低頻托住長音，上方出現細亮的短點；適合泛音豐富的 pad 或噪音質地。" },
    { "Late Night Swing", -1.5f, 0.42f, 1.0f, 0.0f, fourBars, 82.0f,
      { {
          { "9000600090005000", sixteenth, 0.82f, 12.0f, 80.0f, 0.35f, 0.0f },
          { "9000407090004070", sixteenth, 0.65f, 9.0f, 60.0f, 0.75f, 0.0f },
          { "0090503000905030", sixteenth, 0.55f, 5.0f, 45.0f, 0.8f, -1.0f },
          { "6000400060003000", sixteenth, 0.42f, 4.0f, 40.0f, 0.7f, -2.0f }
      } },
      { { { yield, bass, 0.55f, oneStep }, { answer, bass, 0.62f, twoSteps }, { accent, body, 0.8f, oneStep } } },
      "Swung mids breathe around the bass while upper replies arrive two source steps later.",
      "搖擺中頻遇到低頻時讓開，上方延後兩個來源格回答，保留鬆弛留白。" },
    { "Stutter Sparks", -0.3f, 0.0f, 1.0f, 0.34f, fourBars, 99.0f,
      { {
          { "9000000090000000", sixteenth, 0.8f, 3.0f, 50.0f, 0.55f, 0.0f },
          { "99006000990060009900600099006000", thirtySecond, 0.26f, 0.7f, 9.0f, 1.0f, -1.0f },
          { "90990060909900609099006090990060", thirtySecond, 0.18f, 0.5f, 7.0f, 1.0f, 0.0f },
          { "90609030906090309060903090609030", thirtySecond, 0.12f, 0.5f, 5.0f, 1.0f, -2.0f }
      } },
      { { { yield, bass, 0.65f, oneStep }, { answer, body, 0.7f, halfStep }, { accent, presence, 0.95f, oneStep } } },
      "Clipped bursts trade accents and half-step replies; small sparks change across each phrase.",
      "短促火花互相讓位、半格回應，句子之間長出小變化；長音更容易聽見。" },
    { "Frayed Edges", 0.8f, 0.0f, 1.0f, 0.38f, fourBars, 116.0f,
      { {
          { "90000009000000", sixteenth, 0.72f, 4.0f, 40.0f, 0.55f, 0.0f, { 7, 1, cycleDivisions, 0.0f } },
          { "9000500900", sixteenth, 0.44f, 1.5f, 23.0f, 0.9f, 0.0f, { 5, 1, cycleDivisions, 0.0f } },
          { "906000900060", sixteenth, 0.32f, 1.0f, 18.0f, 0.95f, -1.0f, { 3, 0, cycleDivisions, 0.0f } },
          { "900600900060900", sixteenth, 0.2f, 0.7f, 12.0f, 0.95f, -2.0f, { 15, 2, cycleDivisions, 0.0f } }
      } },
      { { { yield, bass, 0.68f, oneStep }, { answer, body, 0.58f, twoSteps }, { accent, presence, 0.95f, oneStep } } },
      "Unequal cycles interrupt and answer one another, with evolving frayed upper edges.",
      "不同循環互相打斷、延後回答，上方碎邊隨句子改變；低頻保留落點。" },
    { "Uneven Footsteps", -1.2f, 0.0f, 1.0f, 0.0f, fourBars, 133.0f,
      { {
          { "90006000", sixteenth, 0.85f, 5.0f, 65.0f, 0.5f, 0.0f },
          { "900050009000", sixteenth, 0.55f, 3.0f, 32.0f, 0.85f, 0.0f },
          { "0090700090", sixteenth, 0.42f, 2.0f, 25.0f, 0.9f, -1.0f },
          { "6000900", sixteenth, 0.3f, 1.0f, 18.0f, 0.85f, -2.0f }
      } },
      { { { answer, bass, 0.65f, halfStep }, { yield, body, 0.78f, oneStep }, { answer, presence, 0.72f, twoSteps } } },
      "Half-step mid replies, upper gaps and late bright answers make an uneven walk.",
      "中頻半格接話、高頻讓開，再加上延後的亮音回答，形成不規則步伐。" },
    { "Shivering Metal", -1.6f, 0.0f, 1.0f, 0.0f, fourBars, 150.0f,
      { {
          { "90009000", sixteenth, 0.7f, 2.0f, 35.0f, 0.6f, 0.0f },
          { "9000500090005000", sixteenth, 0.36f, 1.0f, 20.0f, 0.9f, -1.0f },
          { "906090309060", sixteenthTriplet, 0.22f, 0.6f, 10.0f, 1.0f, 0.0f },
          { "909060909030", sixteenthTriplet, 0.15f, 0.5f, 7.0f, 1.0f, -2.0f }
      } },
      { { { accent, bass, 0.9f, oneStep }, { yield, body, 0.76f, oneStep }, { answer, presence, 0.78f, halfStep } } },
      "Triplet tremors duck around the mids, answered by a clipped bright afterimage.",
      "三連音顫動在中頻出現時讓開，最上方留下短促的半格殘影。" },
    { "Wandering Embers", -1.2f, 0.08f, 1.0f, 0.32f, fourBars, 235.0f,
      { {
          { "9000000090000000", sixteenth, 0.8f, 8.0f, 70.0f, 0.35f, 0.0f },
          { "9000400090003000", sixteenth, 0.62f, 7.0f, 60.0f, 0.8f, 0.0f },
          { "0060003000500030", sixteenth, 0.42f, 3.0f, 35.0f, 0.85f, -1.0f },
          { "3000400030005000", sixteenth, 0.3f, 2.0f, 25.0f, 0.75f, -2.0f }
      } },
      { { { yield, bass, 0.5f, oneStep }, { answer, body, 0.65f, twoSteps }, { accent, presence, 0.85f, oneStep } } },
      "Warm mids leave room for bass, with delayed upper answers and evolving sparks.",
      "溫暖中頻為低頻讓位，上方延後回答，小火點隨句子變化。" },
    { "Flickering Dust", -2.0f, 0.0f, 1.0f, 0.68f, twoBars, 252.0f,
      { {
          { "99999999", sixteenth, 1.0f, 25.0f, 120.0f, 0.1f, -1.0f },
          { "9000000090000000", sixteenth, 0.85f, 25.0f, 100.0f, 0.3f, -1.0f },
          { "9000300000600000", thirtySecond, 0.22f, 1.0f, 15.0f, 0.95f, -1.0f },
          { "3000006000004000", thirtySecond, 0.14f, 0.5f, 10.0f, 1.0f, 0.0f }
      } },
      { { alone, { yield, body, 0.7f, oneStep }, { answer, presence, 0.72f, halfStep } } },
      "Changing bright specks leave gaps, with tiny half-step replies above a held body.",
      "變動的亮點在中頻出現時留白，最高頻半格接話，下方留下長音。" },
    { "Slow Bloom", -1.9f, 0.0f, 0.92f, 0.22f, eightBars, 269.0f,
      { {
          { "90906090", quarter, 0.95f, 75.0f, 180.0f, 0.25f, 0.0f },
          { "90006000", quarter, 0.9f, 95.0f, 220.0f, 0.6f, 0.0f },
          { "00900060", quarter, 0.85f, 85.0f, 200.0f, 0.7f, -1.0f },
          { "60004000", quarter, 0.8f, 65.0f, 180.0f, 0.5f, -2.0f }
      } },
      { { { yield, bass, 0.65f, oneStep }, { answer, body, 0.8f, twoSteps }, { accent, presence, 0.9f, oneStep } } },
      "Soft swells trade breathing space; delayed upper answers open into a slow bloom.",
      "柔軟長音彼此留出呼吸空間，上方延後回應，慢慢綻開；請持續按和弦。" },
    { "Restless Machinery", 0.7f, 0.12f, 1.0f, 0.48f, fourBars, 286.0f,
      { {
          { "900000900060", sixteenth, 0.56f, 2.0f, 30.0f, 0.7f, 0.0f },
          { "9006004090005000", sixteenth, 0.32f, 1.0f, 16.0f, 0.95f, -1.0f },
          { "609030609000", sixteenth, 0.24f, 0.7f, 12.0f, 1.0f, -1.0f },
          { "9000306000", sixteenth, 0.16f, 0.5f, 8.0f, 1.0f, -2.0f }
      } },
      { { { yield, bass, 0.8f, oneStep }, { answer, body, 0.75f, halfStep }, { accent, presence, 0.95f, oneStep } } },
      "Evolving teeth yield to bass, with half-step replies and sharply shared accents.",
      "變動齒輪替低頻讓位，中高頻半格接話，重疊處留下機械重音。" },
} };
// clang-format on

int clampedIndex (int index) noexcept
{
    // The last valid index is 23, so -1 gives the first preset and 30 gives the last.
    return std::clamp (index, 0, factoryPresetCount - 1);
}
} // namespace

// The reference points into the constant bank, not to a copy, so callers may hold on to it while
// the plug-in stays loaded.
const FactoryPreset& factoryPreset (int index) noexcept
{
    // The array's operator[] does no range check, so the clamp has to come first. It also has to
    // come before the cast, since a negative int turned into size_t becomes a huge index.
    return bank[(size_t) clampedIndex (index)];
}

// Tests the raw index without clamping, so a value outside the bank is simply not in the range.
// The answer controls two things in factoryTargets: whether crossovers are written, and whether
// the lowest band is locked as a whole.
bool isMotionSixteenthsPreset (int index) noexcept
{
    // The bounds are positions in the bank, from Silver Relay at 4 to Prismatic Chase at 7. If
    // those rows move, or presets are inserted before them, change these bounds and the cases in
    // factoryCrossovers together.
    return index >= 4 && index <= 7;
}

// Returns the three split frequencies from low to high, in the order that factoryTargets writes
// them to cut1, cut2 and cut3. A new case here has no effect on a preset's targets unless
// isMotionSixteenthsPreset accepts the same index.
std::array<float, 3> factoryCrossovers (int index) noexcept
{
    switch (index)
    {
        // The cases follow bank order: Silver Relay, Countercurrent, Clockwork Spiral, Prismatic
        // Chase. Keep each set ascending, because the three values separate four neighbouring
        // bands.
        case 4:
            return { 160.0f, 900.0f, 5500.0f };
        case 5:
            return { 180.0f, 1000.0f, 5500.0f };
        case 6:
            return { 140.0f, 900.0f, 5500.0f };
        case 7:
            return { 180.0f, 1400.0f, 5500.0f };
        // Catches the remaining presets and any index outside the bank, which is why no clamp is
        // needed. factoryTargets doesn't use this set; for those presets the cuts stay at the
        // parameter table's defaults.
        default:
            return { 220.0f, 1800.0f, 8000.0f };
    }
}
const char* factoryName (int index) noexcept
{
    return factoryPreset (index).name;
}

// Divides the clamped position by the group size. Index 9 gives 9 / 4 = 2, which is "CALL &
// RESPONSE", and index 23 gives 5, the last name.
const char* factoryCategory (int index) noexcept
{
    // Clamping before the division keeps the result within 0..5; an index of 24 would otherwise
    // read past the six names.
    const int clamped = std::clamp (index, 0, factoryPresetCount - 1);
    return categoryNames[(size_t) (clamped / factoryPresetsPerCategory)];
}

std::string factoryDescription (int index)
{
    const auto& sound = factoryPreset (index);
    // The first operand has to be a std::string, because two plain character pointers can't be
    // joined with +. The result is a new string owned by the caller, and building it may allocate,
    // so this function isn't noexcept like the other lookups.
    return std::string (sound.englishDescription) + "\n" + sound.chineseDescription;
}

// The list can hold the same id twice, once with the default and once with the preset's value. A
// caller has to apply it from front to back, or let the later entry win, to end up with the
// preset's sound.
std::vector<ParameterTarget> factoryTargets (int index)
{
    // Clamped once at the top so that the row, the crossovers and the lock rule below all refer to
    // the same preset.
    index = std::clamp (index, 0, factoryPresetCount - 1);
    const auto& sound = factoryPreset (index);

    std::vector<ParameterTarget> targets;
    // Makes room for the defaults; the preset's own entries then grow the vector further. That is
    // harmless here, because the helper below refers to the vector itself and keeps no pointer to
    // an element.
    targets.reserve (parameterTable().size());

    // Every parameter starts from its default; the preset's own values follow and win.
    for (const auto& row : parameterTable())
        if (row.id != "sync" && row.id != "bpm")
            targets.push_back ({ row.id, row.defaultValue });

    // Takes the id by value and moves it into the list, so the ids built for each band and step
    // aren't copied a second time.
    const auto target = [&targets] (std::string id, float value) {
        targets.push_back ({ std::move (id), value });
    };

    // Other presets write no cuts here, so loading one after a motion sixteenth brings the default
    // crossovers back through the entries added above.
    if (isMotionSixteenthsPreset (index))
    {
        const auto cuts = factoryCrossovers (index);
        target ("cut1", cuts[0]);
        target ("cut2", cuts[1]);
        target ("cut3", cuts[2]);
    }

    target ("mix", sound.mix);
    target ("output", sound.outputDb);
    target ("swing", sound.swing);
    target ("evolve", sound.evolve);
    // The row stores a choice index such as fourBars, so the number sent is that index and not a
    // count of bars.
    target ("returnBars", (float) sound.returnBars);
    target ("seed", sound.seed);
    // These two values are the same for each preset and have no field in the bank. Writing them
    // here means a change to the table's defaults doesn't alter how the presets load.
    target ("autoLevel", 1.0f);
    target ("makeupMax", 4.0f);

    // Collected while the bands are written and read after the loop, because the motion switch
    // depends on the relations of the whole preset.
    bool anyRelation = false;

    for (int band = 0; band < numBands; ++band)
    {
        const auto& settings = sound.bands[(size_t) band];
        // Joins the band to a plain name such as "steps", so the calls below can share names
        // across bands while each band gets its own id.
        const auto id = [band] (const std::string& name) { return bandParameterId (band, name); };
        // One character is one step, so the text length is the cycle length: "6000900" gives 7. A
        // pattern must not be longer than maxSteps, or the surplus digits would be left out while
        // "steps" still counted them.
        const int steps = (int) std::strlen (settings.pattern);

        target (id ("steps"), (float) steps);
        // Rows that leave out the timing get the struct's defaults. Frayed Edges fills it in for
        // each band to get unequal cycles, for example { 7, 1, cycleDivisions, 0.0f }, where the
        // second number is a choice index and not a note value.
        target (id ("num"), (float) settings.timing.numerator);
        target (id ("den"), (float) settings.timing.denominator);
        target (id ("stepMode"), (float) settings.timing.stepMode);
        target (id ("rate"), (float) settings.rate);
        target (id ("phase"), settings.timing.phase);
        target (id ("width"), settings.width);
        target (id ("attack"), settings.attackMs);
        target (id ("release"), settings.releaseMs);
        target (id ("depth"), settings.depth);
        target (id ("gain"), settings.gainDb);

        // Evolution leaves the downbeat and the half-pattern step in place, so the pattern stays
        // recognisable; the motion sixteenths keep their whole bass line.
        if (sound.evolve > 0.0f)
        {
            // Among the motion sixteenths this matters for Clockwork Spiral and Prismatic Chase;
            // the other two have an evolve of 0 and never get here.
            const bool wholeBand = band == 0 && isMotionSixteenthsPreset (index);

            // Runs to maxSteps, not to the pattern's end, so each lock gets a definite value. A
            // 16-step pattern locks steps 0 and 8. With 15 steps the integer division gives 7, so
            // steps 0 and 7 are locked, even when the digit there is 0 and the step is silent.
            for (int step = 0; step < maxSteps; ++step)
                target (id ("lock" + std::to_string (step)),
                        wholeBand || step == 0 || step == steps / 2 ? 1.0f : 0.0f);
        }

        // Turns a digit into a velocity from 0 to 1: '9' gives 1.0, '6' about 0.67 and '0' gives
        // 0. The cast comes before the division, since whole-number division would turn 1..8 into
        // 0. The step < steps test keeps the read inside the text, and the steps after it are
        // written as 0 so that no earlier pattern lingers.
        for (int step = 0; step < maxSteps; ++step)
            target (id ("s" + std::to_string (step)),
                    step < steps ? (float) (settings.pattern[step] - '0') / 9.0f : 0.0f);

        // The motion array starts at the second band, so band 1 reads slot 0 and band 3 reads slot
        // 2. Band 0 has to be caught first, because band - 1 would be negative and wrap to a huge
        // index. Both branches are constants that outlive the loop, so the reference stays valid.
        const auto& motion = band == 0 ? alone : sound.motion[(size_t) band - 1];
        // The four relation values are written for independent bands too, so a source, amount or
        // reply from an earlier sound can't remain behind.
        target (id ("relation"), (float) (int) motion.relation);
        target (id ("source"), (float) motion.source);
        target (id ("interaction"), motion.amount);
        target (id ("reply"), (float) motion.reply);
        // Looks at the kind of relation alone, so a band with an amount of 0 would still count as
        // related.
        anyRelation = anyRelation || motion.relation != Relation::independent;
    }

    // Relations and evolution share this switch, and evolution has no amount while motion is off,
    // so either one has to turn it on. Clean Sixteenths has four independent bands and an evolve
    // of 0, so it gets 0; Stutter Sparks gets 1.
    target ("motion", anyRelation || sound.evolve > 0.0f ? 1.0f : 0.0f);
    return targets;
}
} // namespace corvanile
