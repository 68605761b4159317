// Build tool: synthesises the game's sounds as raw 16-bit mono PCM at 16 kHz.
// Every Sound of the sound list gets a short tone or noise burst chosen by its
// group (its index in the group shifts pitch and length), and every voice line
// of the seed database a babble of syllables in its speaker's pitch, written
// to Audio/VO/<Filename>.raw; so does every other line of the subtitle table
// (the puppet shows' story). A voice line's babble lasts as long as its
// longest translation takes to read, since its subtitle shows for the sound's
// length; a show's line as long as its English, the show's own timing.
// Usage: make_sounds <sounds.xml> <seed.db> <content folder holding Varno/> <VO.txt>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const int kSampleRate = 16000;
const float kPi = 3.14159265f;
// Every file is scaled to one peak, so no sound stands out and several at
// once stay below full scale: effects and voice lines at -12 dBFS, music a
// little under them at -15 dBFS.
const int kEffectPeak = 8192;
const int kMusicPeak = 5800;

// One sound: a tone gliding from one pitch to another mixed with noise, under
// an attack and decay; a looping sound holds its level to the end so it joins up.
struct Recipe {
    float seconds;
    float startHz;
    float endHz;
    // 0 pure tone, 1 pure noise.
    float noise;
    float attack;
    float decay;
    // Tremolo rate in Hz; 0 for none.
    float wobbleHz;
    bool loop;
};


Recipe recipeFor(int group, int index)
{
    float const up = 1.0f + 0.2f * index;
    switch (group) {
    case 0: return {0.08f, 220, 120, 0.8f, 0.005f, 0.06f, 0, false};
    case 1: return {0.5f, 180, 180, 0.9f, 0, 0, 12, true};
    case 10: return {0.3f, 500, 900, 0.1f, 0.01f, 0.2f, 0, false};
    case 11: return {0.3f, 600, 1200, 0.1f, 0.01f, 0.2f, 0, false};
    case 12: return {0.45f, 500, 150, 0.2f, 0.01f, 0.35f, 0, false};
    case 13: return {0.2f, 700, 800, 0.1f, 0.01f, 0.15f, 0, false};
    case 20: return {0.1f, 1400, 1400, 0.0f, 0.005f, 0.08f, 0, false};
    case 21: return {0.6f, 200, 500, 0.3f, 0.05f, 0.3f, 0, false};
    case 22: return {0.5f, 800, 1600, 0.05f, 0.02f, 0.3f, 8, false};
    case 50: return {0.4f, 900, 900, 0.95f, 0.02f, 0.3f, 20, false};
    case 51: return {0.35f, 2000, 1200, 0.2f, 0.01f, 0.3f, 0, false};
    case 52: return {0.3f, 700, 400, 0.1f, 0.01f, 0.25f, 6, false};
    case 53: return {0.4f, 300, 300, 0.7f, 0.01f, 0.35f, 30, false};
    // A bomb's fuse: a bright fizz; its blast: a deep noisy boom that dies away.
    case 60: return {0.75f, 2500, 1800, 0.9f, 0.01f, 0.2f, 30, false};
    case 61: return {0.9f, 90, 40, 0.85f, 0.003f, 0.8f, 0, false};
    case 70: return {0.5f, 1200, 1200, 0.95f, 0, 0, 0, true};
    case 71: return {0.5f, 300, 300, 0.6f, 0, 0, 9, true};
    case 72: return {0.5f, 120, 120, 0.5f, 0, 0, 5, true};
    case 80: return {0.12f, 1500, 900, 0.9f, 0.005f, 0.1f, 0, false};
    case 81: return {0.12f, 500, 300, 0.5f, 0.005f, 0.1f, 0, false};
    case 82: return {0.15f, 200, 100, 0.5f, 0.005f, 0.12f, 0, false};
    case 90: return {0.08f, 600, 900, 0.3f, 0.003f, 0.06f, 0, false};
    case 91: return {0.08f, 900, 600, 0.3f, 0.003f, 0.06f, 0, false};
    // A switch's button: a low click going down, a higher one coming up.
    case 100: return {0.07f, 700, 350, 0.4f, 0.002f, 0.06f, 0, false};
    case 101: return {0.07f, 350, 700, 0.4f, 0.002f, 0.06f, 0, false};
    case 110: return {0.5f, 90, 90, 0.2f, 0, 0, 4, true};
    case 111: return {0.2f, 140, 60, 0.3f, 0.003f, 0.18f, 0, false};
    case 113: return {0.4f, 400, 400, 0.1f, 0, 0, 10, true};
    // Win jingles rise with the stars; the notes themselves come from jingle().
    case 130: return {0.6f, 523, 659, 0.0f, 0.01f, 0.3f, 0, false};
    case 131: return {0.7f, 523, 784, 0.0f, 0.01f, 0.35f, 0, false};
    case 132: return {0.8f, 523, 1047, 0.0f, 0.01f, 0.4f, 0, false};
    case 140: return {0.05f, 1200, 1300, 0.0f, 0.003f, 0.04f, 0, false};
    case 141: return {0.06f, 900, 700, 0.05f, 0.003f, 0.05f, 0, false};
    case 200: return {0.06f * up * up, 300 / up, 120 / up, 0.9f, 0.002f, 0.05f * up * up, 0, false};
    case 201: return {0.2f * up * up, 2500 / up, 1800 / up, 0.97f, 0.02f, 0.15f * up * up, 0, false};
    // A dated level opens on the level select: a bright rising chime.
    case 211: return {0.5f, 660, 1320, 0.05f, 0.01f, 0.35f, 6, false};
    case 250: return {0.5f, 70, 70, 0.4f, 0, 0, 16, true};
    case 260: return {0.5f, 95, 95, 0.4f, 0, 0, 22, true};
    case 261: return {0.5f, 600, 600, 0.85f, 0, 0, 3, true};
    // A temperature ray: a rising hum switching on, a falling zap firing off (cold high, hot low).
    case 300: return {0.3f, 900, 1500, 0.1f, 0.01f, 0.2f, 12, false};
    case 301: return {0.3f, 400, 800, 0.2f, 0.01f, 0.2f, 9, false};
    case 310: return {0.25f, 1800, 600, 0.3f, 0.003f, 0.22f, 0, false};
    case 311: return {0.25f, 900, 200, 0.45f, 0.003f, 0.22f, 0, false};
    case 320: return {0.5f, 880, 880, 0.05f, 0, 0, 7, true};
    case 321: return {0.5f, 660, 660, 0.05f, 0, 0, 5, true};
    case 350: return {0.35f, 1800, 200, 0.4f, 0.005f, 0.3f, 0, false};
    // The main menu: its own hum, the leaves, the gnome's four moves.
    case 370: return {1.0f, 160, 160, 0.3f, 0, 0, 2, true};
    case 371: return {0.25f, 3000, 2000, 0.95f, 0.02f, 0.2f, 0, false};
    case 372: return {0.2f, 400, 900, 0.1f, 0.01f, 0.15f, 0, false};
    case 373: return {0.2f, 900, 400, 0.1f, 0.01f, 0.15f, 0, false};
    case 374: return {0.25f, 700, 300, 0.3f, 0.01f, 0.2f, 0, false};
    case 375: return {0.25f, 300, 700, 0.3f, 0.01f, 0.2f, 0, false};
    // The results pop-up's fanfare, a slow rise under a gentle tremolo.
    case 390: return {1.0f, 392, 784, 0.05f, 0.02f, 0.6f, 3, false};
    // The puppet shows' soundtrack: a slow swell under a gentle tremolo.
    case 395: return {6.0f, 196, 294, 0.03f, 0.8f, 2.5f, 2, false};
    // A collectible found: a bright chime that rises; the first pack's hint: a soft tick.
    case 150: return {0.45f, 880, 1760, 0.02f, 0.01f, 0.35f, 5, false};
    case 151: return {0.07f, 1000, 1000, 0.1f, 0.004f, 0.05f, 0, false};
    default: return {0.15f * up, 440 * up, 440 * up, 0.2f, 0.01f, 0.1f, 0, false};
    }
}

// The same numbers every build.
struct Noise {
    uint32_t state;
    float next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
};

void append(std::vector<int16_t>& samples, Recipe const& recipe, float level, uint32_t seed)
{
    int const count = static_cast<int>(recipe.seconds * kSampleRate);
    Noise noise{seed};
    float phase = 0.0f;
    float smoothed = 0.0f;
    for (int i = 0; i < count; ++i) {
        float const t = static_cast<float>(i) / kSampleRate;
        float const along = count > 1 ? static_cast<float>(i) / (count - 1) : 0.0f;
        float const hz = recipe.startHz + (recipe.endHz - recipe.startHz) * along;
        phase += 2.0f * kPi * hz / kSampleRate;
        if (phase > 2.0f * kPi)
            phase -= 2.0f * kPi;
        // Noise softened towards the tone's pitch, so low sounds rumble and high ones hiss.
        float const pull = std::fmin(1.0f, hz / 2000.0f + 0.05f);
        smoothed += (noise.next() - smoothed) * pull;
        float value = (1.0f - recipe.noise) * std::sin(phase) + recipe.noise * smoothed;
        float envelope = 1.0f;
        if (!recipe.loop) {
            if (recipe.attack > 0.0f && t < recipe.attack)
                envelope = t / recipe.attack;
            float const left = recipe.seconds - t;
            if (recipe.decay > 0.0f && left < recipe.decay)
                envelope = std::fmin(envelope, left / recipe.decay);
        }
        if (recipe.wobbleHz > 0.0f)
            envelope *= 0.75f + 0.25f * std::sin(2.0f * kPi * recipe.wobbleHz * t);
        float const sample = std::fmax(-1.0f, std::fmin(1.0f, value * envelope * level));
        samples.push_back(static_cast<int16_t>(sample * 32000.0f));
    }
}

// Scales the sound so its loudest sample is the peak; silence stays silent.
std::vector<int16_t> levelled(std::vector<int16_t> samples, int peak)
{
    int loudest = 0;
    for (int16_t sample : samples)
        loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
    if (loudest == 0)
        return samples;
    double const factor = static_cast<double>(peak) / loudest;
    for (int16_t& sample : samples)
        sample = static_cast<int16_t>(std::lround(sample * factor));
    return samples;
}

bool save(std::string const& path, std::vector<int16_t> const& samples)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "make_sounds: cannot write %s\n", path.c_str());
        return false;
    }
    bool written = true;
    // Little-endian whatever the build machine is.
    for (int16_t sample : samples) {
        uint16_t const bits = static_cast<uint16_t>(sample);
        unsigned char const bytes[2] = {static_cast<unsigned char>(bits & 0xFF), static_cast<unsigned char>(bits >> 8)};
        written = written && std::fwrite(bytes, 1, 2, file) == 2;
    }
    written = std::fclose(file) == 0 && written;
    if (!written)
        std::fprintf(stderr, "make_sounds: write of %s failed\n", path.c_str());
    return written;
}

std::string attribute(xmlNode* node, char const* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<xmlChar const*>(name));
    if (value == nullptr)
        return "";
    std::string text(reinterpret_cast<char const*>(value));
    xmlFree(value);
    return text;
}

bool named(xmlNode* node, char const* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<xmlChar const*>(name)) == 0;
}

// A rising run of plain notes, one more for every star, the last held.
void jingle(std::vector<int16_t>& samples, int stars)
{
    float const notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
    for (int n = 0; n <= stars; ++n) {
        float const seconds = n == stars ? 0.4f : 0.12f;
        append(samples, Recipe{seconds, notes[n], notes[n], 0.0f, 0.005f, seconds * 0.6f, 0, false}, 0.6f, 0);
    }
}

// A music track: a slow tune over a bass, in 16-bit mono PCM WAV at 16 kHz
// (the form the platform streams music in), joining up when it repeats.
bool saveWav(std::string const& path, std::vector<int16_t> const& samples)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "make_sounds: cannot write %s\n", path.c_str());
        return false;
    }
    uint32_t const dataBytes = static_cast<uint32_t>(samples.size() * 2);
    auto u32 = [&](uint32_t v) {
        unsigned char const b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        return std::fwrite(b, 1, 4, file) == 4;
    };
    auto u16 = [&](uint16_t v) {
        unsigned char const b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
        return std::fwrite(b, 1, 2, file) == 2;
    };
    bool written = std::fwrite("RIFF", 1, 4, file) == 4 && u32(36 + dataBytes) && std::fwrite("WAVEfmt ", 1, 8, file) == 8 &&
                   u32(16) && u16(1) && u16(1) && u32(kSampleRate) && u32(kSampleRate * 2) && u16(2) && u16(16) &&
                   std::fwrite("data", 1, 4, file) == 4 && u32(dataBytes);
    for (int16_t sample : samples)
        written = written && u16(static_cast<uint16_t>(sample));
    written = std::fclose(file) == 0 && written;
    if (!written)
        std::fprintf(stderr, "make_sounds: write of %s failed\n", path.c_str());
    return written;
}

std::vector<int16_t> tune(int group)
{
    // Scale steps of the tune, one a beat; the bass holds the bar's root.
    int const melody[] = {0, 2, 4, 2, 5, 4, 2, 0, 4, 5, 7, 5, 4, 2, 1, 0};
    int const roots[] = {0, 5, 3, 4};
    float const scale[] = {0, 2, 4, 5, 7, 9, 11, 12};
    float const base = 220.0f * std::pow(2.0f, static_cast<float>(group % 3) / 12.0f);
    float const beat = 0.4f;
    std::vector<int16_t> out;
    for (int b = 0; b < 16; ++b) {
        int const step = melody[b];
        float const hz = base * std::pow(2.0f, (step < 8 ? scale[step] : 12.0f) / 12.0f);
        float const bassHz = base * 0.5f * std::pow(2.0f, scale[roots[b / 4]] / 12.0f);
        std::vector<int16_t> lead;
        std::vector<int16_t> bass;
        append(lead, Recipe{beat, hz, hz, 0.0f, 0.01f, 0.25f, 0, false}, 0.35f, 0);
        append(bass, Recipe{beat, bassHz, bassHz, 0.0f, 0.02f, 0.1f, 0, false}, 0.25f, 0);
        for (size_t i = 0; i < lead.size(); ++i)
            out.push_back(static_cast<int16_t>(lead[i] + (i < bass.size() ? bass[i] : 0)));
    }
    return out;
}

// Every Track of every music Group, written where the list names it.
bool makeMusic(xmlNode* music, std::string const& contentDir)
{
    bool ok = true;
    for (xmlNode* group = music->children; group != nullptr; group = group->next) {
        if (!named(group, "Group"))
            continue;
        int const id = std::atoi(attribute(group, "id").c_str());
        for (xmlNode* track = group->children; track != nullptr; track = track->next) {
            if (!named(track, "Track"))
                continue;
            std::string const filename = attribute(track, "filename");
            if (filename.empty() || filename.find("..") != std::string::npos) {
                std::fprintf(stderr, "make_sounds: track file name \"%s\" in music group %d skipped\n", filename.c_str(), id);
                continue;
            }
            ok = saveWav(contentDir + filename, levelled(tune(id), kMusicPeak)) && ok;
        }
    }
    return ok;
}

// Sounds the game plays by file name, outside the groups.
bool makeLooseFiles(std::string const& contentDir)
{
    // The main menu's faucet: a short splash.
    Recipe const splash = {0.4f, 900, 300, 0.85f, 0.005f, 0.35f, 0, false};
    std::vector<int16_t> samples;
    append(samples, splash, 0.7f, 4242u);
    return save(contentDir + "/Varno/Audio/Liquids/JAWWDP01.raw", levelled(samples, kEffectPeak));
}

// Every Sound of every Group; a file name is a path below the content folder.
bool makeEffects(std::string const& listPath, std::string const& contentDir)
{
    xmlDoc* document = xmlReadFile(listPath.c_str(), nullptr, XML_PARSE_NONET);
    xmlNode* root = document != nullptr ? xmlDocGetRootElement(document) : nullptr;
    if (root == nullptr || !named(root, "SoundList")) {
        std::fprintf(stderr, "make_sounds: %s is no sound list\n", listPath.c_str());
        xmlFreeDoc(document);
        return false;
    }
    bool ok = true;
    for (xmlNode* group = root->children; group != nullptr; group = group->next) {
        if (named(group, "Music"))
            ok = makeMusic(group, contentDir) && ok;
        if (!named(group, "Group"))
            continue;
        int const id = std::atoi(attribute(group, "id").c_str());
        int index = 0;
        for (xmlNode* sound = group->children; sound != nullptr; sound = sound->next) {
            if (!named(sound, "Sound"))
                continue;
            std::string const filename = attribute(sound, "filename");
            if (filename.empty() || filename.find("..") != std::string::npos) {
                std::fprintf(stderr, "make_sounds: sound file name \"%s\" in group %d skipped\n", filename.c_str(), id);
                ++index;
                continue;
            }
            std::vector<int16_t> samples;
            if (id >= 130 && id <= 132)
                jingle(samples, id - 129);
            else
                append(samples, recipeFor(id, index), 0.7f, static_cast<uint32_t>(id * 31 + index + 1));
            ok = save(contentDir + filename, levelled(samples, kEffectPeak)) && ok;
            ++index;
        }
    }
    xmlFreeDoc(document);
    return ok;
}

// A syllable and the gap after it.
const float kVoicedSeconds = 0.16f;
const float kGapSeconds = 0.05f;
const float kSyllableSeconds = kVoicedSeconds + kGapSeconds;

// A voice line: syllables, their pitch from the line's name and speaker, with
// short gaps between them; a line the subtitle table lacks gets 3 to 6 of them.
std::vector<int16_t> babble(std::string const& filename, std::string const& character, int syllables = 0)
{
    float base = 180.0f;
    if (character.find("Halvers") != std::string::npos)
        base = 120.0f;
    else if (character.find("Vilm") != std::string::npos)
        base = 260.0f;
    uint32_t hash = 2166136261u;
    for (char c : filename)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    if (syllables <= 0)
        syllables = 3 + static_cast<int>(hash % 4);
    std::vector<int16_t> samples;
    for (int s = 0; s < syllables; ++s) {
        uint32_t const step = (hash >> ((s * 3) % 30)) & 7u;
        float const pitch = base * (1.0f + 0.06f * static_cast<float>(step));
        append(samples, Recipe{kVoicedSeconds, pitch * 1.1f, pitch * 0.9f, 0.15f, 0.02f, 0.06f, 0, false}, 0.6f, hash + s);
        append(samples, Recipe{kGapSeconds, pitch, pitch, 0.0f, 0, 0, 0, false}, 0.0f, 0);
    }
    return samples;
}

// Characters, not bytes: a CJK character is three bytes but one glance.
int characters(std::string const& text)
{
    int count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

// A second to find the line plus 60 ms a character, within 2 to 6 s, for the
// longest of its translations; the subtitle shows for 95 % of the sound.
int syllablesToRead(int longestCharacters)
{
    float const reading = std::min(6.0f, std::max(2.0f, 1.0f + 0.06f * static_cast<float>(longestCharacters)));
    return static_cast<int>(std::ceil(reading / 0.95f / kSyllableSeconds));
}

// A show's line lasts a syllable and a half per English word: the show
// starts its next line by its own clock, which is timed to that.
int syllablesForShow(std::string const& english)
{
    std::istringstream words(english);
    int count = 0;
    for (std::string word; words >> word;)
        ++count;
    return std::min(19, std::max(8, (count * 3 + 1) / 2));
}

struct TableLine {
    std::string speaker;
    std::string english;
    int longest = 0;
};

// The subtitle table by id: the speaker and the longest text of any language.
bool readTable(std::string const& tablePath, std::map<std::string, TableLine>& lines)
{
    std::ifstream in(tablePath, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "make_sounds: cannot read the subtitle table %s\n", tablePath.c_str());
        return false;
    }
    bool header = true;
    for (std::string line; std::getline(in, line);) {
        if (header) {
            header = false;
            continue;
        }
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');)
            fields.push_back(cell);
        if (fields.size() < 3)
            continue;
        TableLine& entry = lines[fields[0]];
        entry.speaker = fields[1];
        entry.english = fields[2];
        for (size_t i = 2; i < fields.size(); ++i)
            entry.longest = std::max(entry.longest, characters(fields[i]));
    }
    return true;
}

bool safeLineName(std::string const& filename)
{
    return !filename.empty() && filename.find('/') == std::string::npos && filename.find("..") == std::string::npos;
}

// The subtitle table's lines that no seed row names.
bool makeToldLines(std::map<std::string, TableLine> const& table, std::set<std::string> const& seedLines,
                   std::string const& voiceDir)
{
    bool ok = true;
    for (auto const& line : table) {
        if (seedLines.count(line.first) != 0)
            continue;
        if (!safeLineName(line.first)) {
            std::fprintf(stderr, "make_sounds: subtitle id \"%s\" skipped\n", line.first.c_str());
            continue;
        }
        ok = save(voiceDir + "/" + line.first + ".raw",
                  levelled(babble(line.first, line.second.speaker, syllablesForShow(line.second.english)), kEffectPeak)) &&
             ok;
    }
    return ok;
}

bool makeVoices(std::string const& databasePath, std::map<std::string, TableLine> const& table, std::string const& voiceDir,
                std::set<std::string>& made)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "make_sounds: cannot open %s: %s\n", databasePath.c_str(), sqlite3_errmsg(db));
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT Filename, Character FROM VoiceInfo", -1, &statement, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "make_sounds: no voice lines in %s: %s\n", databasePath.c_str(), sqlite3_errmsg(db));
        sqlite3_close(db);
        return false;
    }
    bool ok = true;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        unsigned char const* name = sqlite3_column_text(statement, 0);
        unsigned char const* speaker = sqlite3_column_text(statement, 1);
        std::string const filename = name != nullptr ? reinterpret_cast<char const*>(name) : "";
        // A line's file name becomes a path: nothing that leaves the folder.
        if (!safeLineName(filename)) {
            std::fprintf(stderr, "make_sounds: voice line file name \"%s\" skipped\n", filename.c_str());
            continue;
        }
        std::string const character = speaker != nullptr ? reinterpret_cast<char const*>(speaker) : "";
        auto const line = table.find(filename);
        int const syllables = line != table.end() ? syllablesToRead(line->second.longest) : 0;
        ok = save(voiceDir + "/" + filename + ".raw", levelled(babble(filename, character, syllables), kEffectPeak)) && ok;
        made.insert(filename);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: make_sounds <sounds.xml> <seed.db> <content folder> <VO.txt>\n");
        return 2;
    }
    std::string const contentDir = argv[3];
    bool const effects = makeEffects(argv[1], contentDir) && makeLooseFiles(contentDir);
    std::map<std::string, TableLine> table;
    bool const read = readTable(argv[4], table);
    std::set<std::string> seedLines;
    bool const voices = makeVoices(argv[2], table, contentDir + "/Varno/Audio/VO", seedLines);
    bool const told = read && makeToldLines(table, seedLines, contentDir + "/Varno/Audio/VO");
    return effects && voices && told ? 0 : 1;
}
