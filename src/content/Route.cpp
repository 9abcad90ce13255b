/*
 * Turns the JSON of a route into a Route, checking it against the level table and the turn code
 * table, and works out drive times from the result. loadRoute and validateRoute both read a file
 * and hand the document to parseRoute, which gathers messages in one shared list rather than
 * stopping at the first mistake. The order inside parseRoute matters: the scale and the stations
 * come first, because kilometre posts become track distances through them, and the junctions need
 * the turn code's table row. The caller's Route is filled only when the whole document passed. The
 * Route methods and the time estimate then work on those distances, in scene units from the first
 * station.
 */
#include "content/Route.h"

#include "content/RouteJson.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <sstream>

#include "drive/LevelTable.h"
#include "platform/Registry.h"
#include "platform/SceneFile.h"

namespace lp::content {

namespace {

using lp::detail::jsonKind;
using nlohmann::json;

// Names the track zones and the scene's well-known objects answer to: a station named so
// would act as that zone (or hide that object).
const std::set<std::string>& reservedNames() {
    // Built once, on the first call, and shared by later calls. The match is exact and
    // case-sensitive, so "Train" is refused as a station name while "train" is not.
    static const std::set<std::string> names = {"180",
                                                "150",
                                                "120",
                                                "100",
                                                "80",
                                                "50",
                                                "20",
                                                "Complet",
                                                "AITrainStart",
                                                "AITrainStop",
                                                "AITrainStart2",
                                                "AITrainStop2",
                                                "AITrainStart3",
                                                "AITrainStop3",
                                                "AITrainStart4",
                                                "AITrainStop4",
                                                "AITrainStart5",
                                                "AITrainStop5",
                                                "GameOver",
                                                "ACCU_BONUS_START",
                                                "ACCU_BONUS_STOP",
                                                "WIPER_BONUS_START",
                                                "WIPER_BONUS_STOP",
                                                "FirstRight",
                                                "SecondRight",
                                                "ThirdRight",
                                                "FourthRight",
                                                "FirstLeft",
                                                "SecondLeft",
                                                "ThirdLeft",
                                                "BoatStart",
                                                "PlaneStart",
                                                "RightHandOn",
                                                "RightHandOff",
                                                "LeftHandOn",
                                                "LeftHandOff",
                                                "STATION_SOUND_ON",
                                                "STATION_SOUND_OFF",
                                                "TrainEndPoint",
                                                "SignalOn",
                                                "Train",
                                                "Engine_New",
                                                "AITrain",
                                                "Obstruct",
                                                "Coach",
                                                "Couch_body",
                                                "Engin 2",
                                                "Train_body",
                                                "AllScripts",
                                                "SOUND",
                                                "HUD",
                                                "RouteInfo",
                                                "LeftTurnAhead",
                                                "RightTurnAhead",
                                                "Break_Tutorial",
                                                "DragScreen_Tutorial",
                                                "Horn_Bonus_Tutorial",
                                                "Rain_Bonus_Tutorial",
                                                "Signal_Notify"};
    return names;
}

// Shortens the call for the many messages below, so that posts and lengths in kilometres are all
// written in one form.
std::string km(double v) {
    return detail::kmText(v);
}

// Devanagari letters and signs, with spaces and joiners between them; at least one letter.
bool devanagariName(const std::string& s) {
    // Decodes the UTF-8 by hand and looks at one code point at a time. For example the bytes E0 A4
    // 95 start with a three-byte lead: E0 & 0F gives 0, A4 adds 24 (hex), 95 shifts that to 900
    // and adds 15, which makes U+0915, inside the first range. An empty name gives false, since no
    // letter was seen.
    bool letter = false;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0;
        int extra = c < 0x80             ? 0
                    : (c & 0xE0) == 0xC0 ? 1
                    : (c & 0xF0) == 0xE0 ? 2
                    : (c & 0xF8) == 0xF0 ? 3
                                         : -1;
        // Refuses a byte that cannot start a character and a character cut off by the end of the
        // string. The test must come before the loop below, which reads the following `extra`
        // bytes without checking the length again.
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) return false;
        // The mask keeps just the payload bits of the lead byte: 1F for a two-byte character, 0F
        // for three bytes, 07 for four.
        cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            unsigned char b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((b & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        i += static_cast<size_t>(extra) + 1;
        // The two ranges are the Devanagari and Devanagari Extended blocks. Outside them the test
        // below lets through a space, a full stop and the zero-width non-joiner and joiner (200C
        // and 200D), but these do not count as a letter, so a name made of them alone is refused.
        const bool deva = (cp >= 0x0900 && cp <= 0x097F) || (cp >= 0xA8E0 && cp <= 0xA8FF);
        letter = letter || deva;
        if (!deva && cp != ' ' && cp != '.' && cp != 0x200C && cp != 0x200D) return false;
    }
    return letter;
}

// Writes a length in scene units for a message, rounded to a whole number: 1229.6 becomes "1230".
std::string units(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

std::string inQuotes(const std::string& s) {
    return "\"" + s + "\"";
}

// The reading helpers, which report a problem and let the caller go on, so one run can list many
// mistakes. The error list belongs to the caller and may already hold messages. `before` takes its
// size at construction and must stay declared after `errors`, because members are initialised in
// the order of their declaration.
struct Parser {
    std::string file;
    std::vector<std::string>& errors;
    size_t before = errors.size();

    // `path` is the place in the document in JSON pointer style, empty for the root. A missing
    // post of the second station in level3.json reads "ROUTE: [level3.json] /stations/1/km:
    // missing".
    void fail(const std::string& path, const std::string& what) {
        errors.push_back("ROUTE: [" + file + "] " + (path.empty() ? "/" : path) + ": " + what);
    }
    // Compares list sizes instead of keeping a flag, so messages that other functions add straight
    // to the same list count as well. parseRoute relies on this after parseRouteTrackside and
    // parseTraffic.
    bool ok() const { return errors.size() == before; }

    // The object's keys must be among `allowed`; unknown keys are errors, the reading goes on.
    bool keys(const json& j, const std::string& path, std::initializer_list<const char*> allowed) {
        // Only a value that is not an object gives false, and then the caller must skip it. An
        // unknown key is reported but still gives true, so the known keys beside it are checked in
        // the same run.
        if (!j.is_object()) {
            fail(path, "expected object, got " + jsonKind(j));
            return false;
        }
        detail::checkKeys(j, path, allowed,
                          [this](const std::string& at, const std::string& w) { fail(at, w); });
        return true;
    }

    // Gives a pointer into the document itself, valid as long as the document is unchanged. Null
    // means the key is absent, which is an error only when `required` is set. A key whose value is
    // JSON null counts as present and is left to the type check of the caller.
    const json* member(const json& j, const std::string& path, const char* key, bool required) {
        auto it = j.find(key);
        if (it == j.end()) {
            if (required) fail(path + "/" + key, "missing");
            return nullptr;
        }
        return &*it;
    }

    bool number(const json& j, const std::string& path, double& out) {
        if (!j.is_number()) {
            fail(path, "expected number, got " + jsonKind(j));
            return false;
        }
        out = j.get<double>();
        // NaN has to be stopped here: its comparisons are false, so it would pass range tests of
        // the form `v < 5 || v > 2000`. `out` has already been written at this point, so the
        // caller must not use it after a false result.
        if (!std::isfinite(out)) {
            fail(path, "expected a finite number");
            return false;
        }
        return true;
    }

    bool integer(const json& j, const std::string& path, long long& out) {
        // 2^63: the whole numbers a long long holds, as a double compares them.
        constexpr double kLimit = 9223372036854775808.0;
        // Values of 2^63 and above are stored as unsigned and would turn negative in the long long
        // below, so they are caught first. The library counts unsigned values as integers too,
        // which is why this test must precede the next one.
        if (j.is_number_unsigned() &&
            j.get<unsigned long long>() >= static_cast<unsigned long long>(kLimit)) {
            fail(path, "expected integer, got a number out of range");
            return false;
        }
        if (j.is_number_integer()) {
            out = j.get<long long>();
            return true;
        }
        // A whole number written with a decimal point is accepted: 12.0 reads as 12, while 12.5
        // falls through to the error at the end. The range test comes before the cast because
        // converting a double that does not fit is undefined.
        if (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>()) {
            if (std::fabs(j.get<double>()) >= kLimit) {
                fail(path, "expected integer, got a number out of range");
                return false;
            }
            out = static_cast<long long>(j.get<double>());
            return true;
        }
        fail(path, "expected integer, got " + jsonKind(j));
        return false;
    }

    bool string(const json& j, const std::string& path, std::string& out) {
        if (!j.is_string()) {
            fail(path, "expected string, got " + jsonKind(j));
            return false;
        }
        out = j.get<std::string>();
        return true;
    }

    // Reads an array at the top level of the document. Null comes back both for an absent key and
    // for a value of another type, but an absent optional key adds no message.
    const json* array(const json& doc, const char* key, bool required) {
        const json* a = member(doc, "", key, required);
        if (!a) return nullptr;
        if (!a->is_array()) {
            fail(std::string("/") + key, "expected array, got " + jsonKind(*a));
            return nullptr;
        }
        return a;
    }
};

// Sides of a turn code's turns, in order ("1L2R_TURN" → "LR").
std::string codeSides(const std::string& code) {
    // The digit before a letter only marks it as a turn; it is not a repeat count, so "2R" gives
    // one "R". Stopping at the underscore keeps the letters of the suffix out. In "1L2R_TURN" the
    // L at index 1 follows '1' and the R at index 3 follows '2'.
    std::string sides;
    for (size_t i = 0; i < code.size(); ++i) {
        if (code[i] == '_') break;
        if ((code[i] == 'L' || code[i] == 'R') && i > 0 &&
            std::isdigit(static_cast<unsigned char>(code[i - 1])))
            sides += code[i];
    }
    return sides;
}

// Gives the name of the zone that opens the window for a turn, which parseRoute stores with the
// junction. The names that are not empty are also in reservedNames, so a station cannot take one
// of them; a window added here needs its name there too.
const char* windowName(BranchFlag f) {
    switch (f) {
    case BranchFlag::isFirstRightTurn:
        return "FirstRight";
    case BranchFlag::isSecondRightTurn:
        return "SecondRight";
    case BranchFlag::isThridRightTurn:
        return "ThirdRight";
    case BranchFlag::isFourthRightTurn:
        return "FourthRight";
    case BranchFlag::isFirstLeftTurn:
        return "FirstLeft";
    case BranchFlag::isSecondLeftTurn:
        return "SecondLeft";
    case BranchFlag::isThirdLeftTurn:
        return "ThirdLeft";
    case BranchFlag::isFourthLeftTurn:
        return ""; // no zone opens a fourth left window
    }
    return "";
}

// Decides the button of a junction: parseRoute takes "RBtn" for these four flags and "LBtn" for
// any other, so a new right flag must be added here.
bool isRightFlag(BranchFlag f) {
    return f == BranchFlag::isFirstRightTurn || f == BranchFlag::isSecondRightTurn ||
           f == BranchFlag::isThridRightTurn || f == BranchFlag::isFourthRightTurn;
}

// Drops the folders and then the part from the last dot on: "routes/level3.json" gives "level3". A
// name without a dot is returned whole.
std::string stemOf(const std::string& fileLabel) {
    std::string name = std::filesystem::path(fileLabel).filename().string();
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

// Measures from the first station, not from post 0. With the first station at km 10 and a scale of
// 100, post 12.5 lies at (12.5 - 10) * 100 = 250 units. A post before the first station gives a
// negative distance. The scale and the first station must be set before the call.
float Route::distanceAt(double kmPost) const {
    double km0 = stations.empty() ? 0 : stations.front().km;
    return static_cast<float>((kmPost - km0) * scale);
}

double Route::lengthKm() const {
    return stations.size() < 2 ? 0 : stations.back().km - stations.front().km;
}

// The track goes on for kRunOut units past the last station; without stations that run-out is all
// there is.
float Route::trackLength() const {
    return stations.empty() ? kRunOut : distanceAt(stations.back().km) + kRunOut;
}

// Counts the multiples of the spacing from 0 up to the track's length. The 1 stands for the point
// at distance 0: a length of 95 with a spacing of 10 would give 9 + 1 = 10 points, the last at 90.
int Route::waypointCount() const {
    return static_cast<int>(std::floor(trackLength() / kWaypointSpacing)) + 1;
}

// 50 holds until the first sign is reached. The loop keeps the last sign at or before `distance`,
// so the signs must be in rising order, which parseRoute enforces. With 80 from 100 and 120 from
// 300, distance 99 gives 50, 299 gives 80 and 300 gives 120.
int Route::limitAt(float distance) const {
    int limit = 50;
    for (const auto& l : limits)
        if (l.distance <= distance) limit = l.limit;
    return limit;
}

// Returns true only when no message was added during this call. Everything is built in the local
// `r`, so `out` keeps its old contents on failure. Messages are appended to `errors`, behind what
// the caller already has there.
bool parseRoute(const json& doc, const std::string& fileLabel, Route& out, std::vector<std::string>& errors) {
    Parser p{fileLabel, errors};
    Route r;
    r.file = fileLabel;
    // Keys that are not read in this function have to be listed as well, because the whole
    // document goes on to parseRouteTrackside and parseTraffic and an unlisted key is an error.
    // Only a root that is not an object ends the reading here.
    if (!p.keys(doc, "",
                {"level",
                 "seed",
                 "scale",
                 "turnCode",
                 "livery",
                 "coaches",
                 "stations",
                 "limits",
                 "junctions",
                 "horn",
                 "wiper",
                 "rain",
                 "tunnels",
                 "crossings",
                 kTracksideKeys[0],
                 kTracksideKeys[1],
                 kTracksideKeys[2],
                 kTracksideKeys[3],
                 kTracksideKeys[4],
                 "signals",
                 "traffic",
                 "water",
                 "boat",
                 "plane",
                 "views"}))
        return false;

    // ---- level, seed, scale, turn code, train ----
    const LevelDetails* details = nullptr;
    // `details` stays null unless the level is in the table and agrees with the file name. The
    // later checks against the table are skipped while it is null, so one wrong level does not
    // bring a row of further messages with it.
    if (const json* j = p.member(doc, "", "level", true)) {
        long long v = 0;
        if (p.integer(*j, "/level", v)) {
            details = LevelTable::find(static_cast<int>(v));
            if (!details) {
                p.fail("/level", "expected a level of the level table (0 to " +
                                     std::to_string(LevelTable::kLevels - 1) + "), got " + std::to_string(v));
            } else {
                r.level = static_cast<int>(v);
                std::string stem = stemOf(fileLabel);
                std::string want = "level" + std::to_string(v);
                // A file called levelN must hold level N. For level7.json with level 8 the stem is
                // "level7" and `want` is "level8", so the message expects "7", the text after the
                // first five letters. Files whose names do not begin with "level" are free of this
                // rule.
                if (stem.rfind("level", 0) == 0 && stem != want) {
                    p.fail("/level", "expected " + stem.substr(5) + " (the file is " + stem + ".json), got " +
                                         std::to_string(v));
                    details = nullptr;
                }
            }
        }
    }
    r.scene = "level" + std::to_string(r.level);
    if (const json* j = p.member(doc, "", "seed", true)) {
        long long v = 0;
        if (p.integer(*j, "/seed", v)) {
            // Tested before the cast, since a negative number would wrap to a huge unsigned seed.
            if (v < 0)
                p.fail("/seed", "expected a whole number 0 or above, got " + std::to_string(v));
            else
                r.seed = static_cast<std::uint64_t>(v);
        }
    }
    // Has to be read before the stations, because their smallest gap and the longest route are
    // tested in scene units. A refused scale leaves the starting value of `r.scale` in place, and
    // the later checks then work with that.
    if (const json* j = p.member(doc, "", "scale", true)) {
        double v = 0;
        if (p.number(*j, "/scale", v)) {
            if (v < 5 || v > 2000)
                p.fail("/scale", "expected scene units per km from 5 to 2000, got " + km(v));
            else
                r.scale = static_cast<float>(v);
        }
    }
    // Stays null when the code is absent or unknown. The junction checks that depend on it are
    // then left out, and the bad code is reported once.
    const TurnCodeRow* row = nullptr;
    if (const json* j = p.member(doc, "", "turnCode", true)) {
        if (p.string(*j, "/turnCode", r.turnCode)) {
            row = findTurnCode(r.turnCode);
            if (!row)
                p.fail("/turnCode", "expected a turn code of the branch table, got " + inQuotes(r.turnCode));
        }
    }
    if (const json* j = p.member(doc, "", "livery", false)) {
        if (p.string(*j, "/livery", r.livery)) {
            // The length is tested first, so an empty string never has its first character read.
            // Seven characters are "#" and six hex digits; nine allow two digits more.
            bool hex = (r.livery.size() == 7 || r.livery.size() == 9) && r.livery[0] == '#' &&
                       std::all_of(r.livery.begin() + 1, r.livery.end(),
                                   [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
            if (!hex) p.fail("/livery", "expected a colour \"#rrggbb\", got " + inQuotes(r.livery));
        }
    }
    if (const json* j = p.member(doc, "", "coaches", false)) {
        long long v = 0;
        if (p.integer(*j, "/coaches", v)) {
            if (v < 0 || v > 12)
                p.fail("/coaches", "expected 0 to 12 coaches, got " + std::to_string(v));
            else
                r.coaches = static_cast<int>(v);
        }
    }

    // ---- stations ----
    bool stationsOk = false;
    if (const json* a = p.array(doc, "stations", true)) {
        // Remembers the count at the start of the stations, so `stationsOk` further down depends
        // on them alone and not on an earlier mistake such as a bad seed.
        size_t mark = errors.size();
        std::set<std::string> seen;
        bool tooLong = false;
        for (size_t i = 0; i < a->size(); ++i) {
            std::string path = "/stations/" + std::to_string(i);
            const json& s = (*a)[i];
            if (!p.keys(s, path, {"name", "km", "devanagari", "crowd"})) continue;
            RouteStation st;
            bool have = true;
            if (const json* n = p.member(s, path, "name", true)) {
                if (p.string(*n, path + "/name", st.name)) {
                    if (st.name.empty() || st.name.find('/') != std::string::npos)
                        p.fail(path + "/name",
                               "expected a station name without \"/\", got " + inQuotes(st.name));
                    else if (reservedNames().count(st.name))
                        p.fail(path + "/name", inQuotes(st.name) +
                                                   " is the name of a track zone or scene object; "
                                                   "a station cannot carry it");
                    else if (!seen.insert(st.name).second)
                        p.fail(path + "/name", "station " + inQuotes(st.name) + " is already on the route");
                }
            } else {
                have = false;
            }
            if (const json* d = p.member(s, path, "devanagari", false)) {
                if (p.string(*d, path + "/devanagari", st.devanagari) && !devanagariName(st.devanagari))
                    p.fail(path + "/devanagari",
                           "expected the station name in Devanagari letters, got " + inQuotes(st.devanagari));
            }
            if (const json* c = p.member(s, path, "crowd", false)) {
                if (p.string(*c, path + "/crowd", st.crowd) && st.crowd != "quiet" && st.crowd != "normal" &&
                    st.crowd != "rush")
                    p.fail(path + "/crowd",
                           "expected \"quiet\", \"normal\" or \"rush\", got " + inQuotes(st.crowd));
            }
            if (const json* k = p.member(s, path, "km", true)) {
                if (p.number(*k, path + "/km", st.km)) {
                    // Compares with the last station that could be read, not with the entry just
                    // before in the array, because an unreadable entry is never added. Posts must
                    // rise strictly. Their gap is also tested in scene units: posts 10 and 12 at a
                    // scale of 50 are 100 units apart.
                    if (!r.stations.empty()) {
                        const RouteStation& prev = r.stations.back();
                        if (st.km <= prev.km) {
                            p.fail(path + "/km",
                                   "expected a kilometre post above " + km(prev.km) + ", got " + km(st.km));
                        } else if ((st.km - prev.km) * r.scale < kMinStationGap) {
                            p.fail(path + "/km",
                                   "expected the stretch from " + prev.name + " to be at least " +
                                       units(kMinStationGap) + " scene units long, got " +
                                       units((st.km - prev.km) * r.scale) + " (" + km(st.km - prev.km) +
                                       " km at scale " + km(r.scale) + ")");
                        }
                    } else if (st.km < 0) {
                        p.fail(path + "/km", "expected a kilometre post of 0 or above, got " + km(st.km));
                    }
                    // The limit in kilometres and the one in scene units are both needed, since
                    // the scale decides how much track a kilometre takes: 300 km is 1,500 units at
                    // a scale of 5 but 600,000 at 2000. `tooLong` lets the message appear once, at
                    // the first station beyond a limit, as later ones lie beyond it too.
                    if (!r.stations.empty() && !tooLong) {
                        const double length = st.km - r.stations.front().km;
                        if (length > kMaxRouteKm) {
                            tooLong = true;
                            p.fail(path + "/km", "expected a route of at most " + km(kMaxRouteKm) +
                                                     " km from the first station, got " + km(length) + " km");
                        } else if (length * r.scale > kMaxTrackLength) {
                            tooLong = true;
                            p.fail(path + "/km", "expected a route of at most " + units(kMaxTrackLength) +
                                                     " scene units from the first station, got " +
                                                     units(length * r.scale) + " (" + km(length) +
                                                     " km at scale " + km(r.scale) + ")");
                        }
                    }
                } else {
                    have = false;
                }
            } else {
                have = false;
            }
            // A station with a readable post is kept even when its name or post was refused, so
            // the next entry has a neighbour to be compared with. The error already recorded keeps
            // such a route from reaching the caller.
            if (have) r.stations.push_back(st);
        }
        // The count and the end names are taken from the array in the document, not from
        // `r.stations`, which can lack entries that failed to read; otherwise a message could
        // point at the wrong index.
        if (details) {
            if (static_cast<int>(a->size()) != details->totalStartion)
                p.fail("/stations", "expected " + std::to_string(details->totalStartion) +
                                        " stations (level " + std::to_string(r.level) + " has " +
                                        std::to_string(details->totalStartion) + " stops), got " +
                                        std::to_string(a->size()));
            if (a->size() >= 1 && (*a)[0].is_object() && (*a)[0].contains("name") &&
                (*a)[0]["name"].is_string() && (*a)[0]["name"].get<std::string>() != details->fromStationName)
                p.fail("/stations/0/name", "expected " + inQuotes(details->fromStationName) + " (level " +
                                               std::to_string(r.level) + " starts there), got " +
                                               inQuotes((*a)[0]["name"].get<std::string>()));
            // On an empty array this wraps to the largest size_t. The size test at the front of
            // the condition below keeps it from being used as an index.
            size_t last = a->size() - 1;
            if (a->size() >= 2 && (*a)[last].is_object() && (*a)[last].contains("name") &&
                (*a)[last]["name"].is_string() &&
                (*a)[last]["name"].get<std::string>() != details->toStationName)
                p.fail("/stations/" + std::to_string(last) + "/name",
                       "expected " + inQuotes(details->toStationName) + " (level " + std::to_string(r.level) +
                           " ends there), got " + inQuotes((*a)[last]["name"].get<std::string>()));
        }
        if (a->size() < 2)
            p.fail("/stations", "expected at least 2 stations, got " + std::to_string(a->size()));
        // True only when the stations added no message and at least two were read. Checks that
        // measure against the stations wait for this.
        stationsOk = errors.size() == mark && r.stations.size() >= 2;
    }
    // From here on the stations have their track distances, which the junction checks below
    // compare with the forks.
    for (auto& s : r.stations)
        s.distance = r.distanceAt(s.km);
    const double kmFirst = r.stations.empty() ? 0 : r.stations.front().km;
    const double kmLast = r.stations.empty() ? 0 : r.stations.back().km;
    // Both end stations count as on the route. With faulty stations it gives true without a check,
    // because the ends are then not known well enough to blame another entry; a caller that needs
    // real ends must test `stationsOk` too, as the junctions do.
    auto onRoute = [&](double v, const std::string& path) {
        if (!stationsOk) return true;
        if (v < kmFirst || v > kmLast) {
            p.fail(path, "expected a kilometre post from " + km(kmFirst) + " to " + km(kmLast) +
                             " (the route), got " + km(v));
            return false;
        }
        return true;
    };

    // ---- speed limits ----
    if (const json* a = p.array(doc, "limits", false)) {
        for (size_t i = 0; i < a->size(); ++i) {
            std::string path = "/limits/" + std::to_string(i);
            const json& s = (*a)[i];
            if (!p.keys(s, path, {"km", "limit"})) continue;
            RouteLimit l;
            bool have = true;
            if (const json* k = p.member(s, path, "km", true)) {
                if (p.number(*k, path + "/km", l.km)) {
                    onRoute(l.km, path + "/km");
                    // Strictly rising posts are what limitAt depends on. The comparison is with
                    // the last limit that was kept.
                    if (!r.limits.empty() && l.km <= r.limits.back().km)
                        p.fail(path + "/km", "expected a kilometre post above " + km(r.limits.back().km) +
                                                 ", got " + km(l.km));
                } else {
                    have = false;
                }
            } else {
                have = false;
            }
            if (const json* v = p.member(s, path, "limit", true)) {
                long long lim = 0;
                if (p.integer(*v, path + "/limit", lim)) {
                    bool known = std::find(std::begin(kLimitValues), std::end(kLimitValues), lim) !=
                                 std::end(kLimitValues);
                    if (!known)
                        p.fail(path + "/limit",
                               "expected one of 180, 150, 120, 100, 80, 50, 20, got " + std::to_string(lim));
                    // Stored even when it is not one of the known values, so that the entry is
                    // kept and the order of the next one is still checked. The message above
                    // already makes the parse fail.
                    l.limit = static_cast<int>(lim);
                } else {
                    have = false;
                }
            } else {
                have = false;
            }
            if (have) r.limits.push_back(l);
        }
    }
    for (auto& l : r.limits)
        l.distance = r.distanceAt(l.km);

    // ---- junctions ----
    if (const json* a = p.array(doc, "junctions", false)) {
        // Empty when the turn code is not valid, which turns off the comparison of sides below
        // through its index test.
        std::string sides = row ? codeSides(r.turnCode) : std::string();
        if (row && static_cast<int>(a->size()) != row->turns)
            p.fail("/junctions", "expected " + std::to_string(row->turns) + " junction" +
                                     (row->turns == 1 ? "" : "s") + " (turn code " + inQuotes(r.turnCode) +
                                     " has " + std::to_string(row->turns) + " turn" +
                                     (row->turns == 1 ? "" : "s") + "), got " + std::to_string(a->size()));
        for (size_t i = 0; i < a->size(); ++i) {
            std::string path = "/junctions/" + std::to_string(i);
            const json& s = (*a)[i];
            if (!p.keys(s, path, {"km", "side"})) continue;
            RouteJunction jn;
            // The index in the document, not the number of junctions kept so far, so an entry
            // skipped as unreadable does not shift the later ones to another turn of the code.
            jn.turn = static_cast<int>(i);
            bool have = true;
            if (const json* k = p.member(s, path, "km", true)) {
                if (p.number(*k, path + "/km", jn.km)) {
                    jn.fork = r.distanceAt(jn.km);
                    if (onRoute(jn.km, path + "/km") && stationsOk) {
                        // The announcement lies past the stop (or fork) before it, and the line has
                        // room to bend away before the next stop.
                        float earliest = kAnnounceLead + kZoneLength;
                        // The loop raises `earliest` to the furthest point that any stop before
                        // the fork demands, and `after` names that stop for the message. If the
                        // stop zone were 40 long, the announcement lead 200 and a zone 10, a stop
                        // at 1000 would ask for 1000 + 20 + 200 + 10 = 1230.
                        std::string after = "the departure";
                        for (const auto& st : r.stations)
                            if (st.distance < jn.fork &&
                                st.distance + kStopZoneLength / 2 + kAnnounceLead + kZoneLength > earliest) {
                                earliest = st.distance + kStopZoneLength / 2 + kAnnounceLead + kZoneLength;
                                after = "the stop at " + st.name;
                            }
                        // The fork before may ask for more room than the last stop: its siding has
                        // to end before the announcement of this fork begins. It counts only when
                        // it lies further on than what the stops already demand.
                        if (!r.junctions.empty() &&
                            r.junctions.back().fork + kSidingLength + kAnnounceLead > earliest) {
                            earliest = r.junctions.back().fork + kSidingLength + kAnnounceLead;
                            after = "the fork at " + km(r.junctions.back().km);
                        }
                        float latest = 0;
                        std::string before;
                        // The stations are in rising order, so the first one past the fork is the
                        // next stop and the search can end there. The comparison is strict: a fork
                        // on the post of the last station finds none, `before` stays empty and the
                        // fork is refused.
                        for (const auto& st : r.stations)
                            if (st.distance > jn.fork) {
                                latest = st.distance - kForkClearance;
                                before = st.name;
                                break;
                            }
                        // The message turns the distance back into a post, the reverse of
                        // distanceAt: with the first station at km 10 and a scale of 100, an
                        // earliest distance of 1230 becomes 10 + 12.3 = 22.3.
                        if (jn.fork < earliest) {
                            p.fail(path + "/km", "expected a fork at least " + units(earliest - 0) +
                                                     " scene units from the start, clear of " + after +
                                                     " (kilometre post " + km(kmFirst + earliest / r.scale) +
                                                     " or above), got " + km(jn.km));
                        } else if (before.empty() || jn.fork > latest) {
                            p.fail(path + "/km", "expected a fork at least " + units(kForkClearance) +
                                                     " scene units before the next stop" +
                                                     (before.empty() ? std::string() : " at " + before) +
                                                     " (kilometre post " + km(kmFirst + latest / r.scale) +
                                                     " or below), got " + km(jn.km));
                        }
                    }
                } else {
                    have = false;
                }
            } else {
                have = false;
            }
            if (const json* v = p.member(s, path, "side", true)) {
                std::string side;
                if (p.string(*v, path + "/side", side)) {
                    if (side != "L" && side != "R") {
                        p.fail(path + "/side", "expected \"L\" or \"R\", got " + inQuotes(side));
                    } else {
                        jn.side = side[0];
                        // The sides must follow the turn code in order. For "1L2R_TURN" the second
                        // junction has to be "R"; an "L" there is reported as turn 2, counted from
                        // 1 as in the code. Junctions beyond the end of the code are left to the
                        // count check above.
                        if (i < sides.size() && side[0] != sides[i])
                            p.fail(path + "/side", "expected " + inQuotes(std::string(1, sides[i])) +
                                                       " (turn " + std::to_string(i + 1) + " of " +
                                                       inQuotes(r.turnCode) + "), got " + inQuotes(side));
                    }
                } else {
                    have = false;
                }
            } else {
                have = false;
            }
            if (!have) continue;
            // The three points are measured back from the fork, so moving a fork moves its window
            // and its announcement with it.
            jn.windowOpen = jn.fork - kWindowOpenLead;
            jn.windowClose = jn.fork - kWindowCloseLead;
            jn.announce = jn.fork - kAnnounceLead;
            // The test on `turn` keeps surplus junctions from reading past the row's turns. A row
            // needs one list more than it has turns, since each turn leads from one list to the
            // next: with two turns, the first goes from list 0 to 1 and the second from 1 to 2.
            if (row && jn.turn < row->turns) {
                BranchFlag f = row->flags[jn.turn];
                jn.window = windowName(f);
                jn.button = isRightFlag(f) ? "RBtn" : "LBtn";
                jn.before = row->lists[jn.turn];
                jn.after = row->lists[jn.turn + 1];
            }
            r.junctions.push_back(jn);
        }
    } else if (row && row->turns > 0) {
        // Also reached when "junctions" is present but not an array, because `array` gives null
        // for that too.
        p.fail("/junctions", "expected " + std::to_string(row->turns) + " junctions (turn code " +
                                 inQuotes(r.turnCode) + " has " + std::to_string(row->turns) +
                                 " turns), got none");
    }

    // ---- stretches ----
    auto stretches = [&](const char* key, float minUnits, std::vector<RouteStretch>& into) {
        // One reader for the four kinds of stretch, which differ in key, shortest length and
        // target. An absent key leaves `into` empty without a message.
        const json* a = p.array(doc, key, false);
        if (!a) return;
        for (size_t i = 0; i < a->size(); ++i) {
            std::string path = std::string("/") + key + "/" + std::to_string(i);
            const json& s = (*a)[i];
            if (!p.keys(s, path, {"from", "to"})) continue;
            RouteStretch st;
            bool have = true;
            if (const json* f = p.member(s, path, "from", true)) {
                if (p.number(*f, path + "/from", st.fromKm)) {
                    onRoute(st.fromKm, path + "/from");
                    // Stretches of one kind may neither overlap nor touch, as each must start
                    // beyond the end of the one before. Different kinds are not compared here.
                    if (!into.empty() && st.fromKm <= into.back().toKm)
                        p.fail(path + "/from", "expected a kilometre post above " + km(into.back().toKm) +
                                                   " (the end of the stretch before), got " + km(st.fromKm));
                } else {
                    have = false;
                }
            } else {
                have = false;
            }
            if (const json* t = p.member(s, path, "to", true)) {
                if (p.number(*t, path + "/to", st.toKm)) {
                    // The start is used only when it could be read; otherwise the end is merely
                    // tested against the route. The shortest length is in scene units, so the
                    // kilometres it takes depend on the scale: 30 units at a scale of 100 after
                    // post 10 ask for post 10.3 or above.
                    if (have && st.toKm <= st.fromKm) {
                        p.fail(path + "/to",
                               "expected a kilometre post above " + km(st.fromKm) + ", got " + km(st.toKm));
                    } else if (have && (st.toKm - st.fromKm) * r.scale < minUnits) {
                        p.fail(path + "/to", "expected the stretch to be at least " + units(minUnits) +
                                                 " scene units long (kilometre post " +
                                                 km(st.fromKm + minUnits / r.scale) + " or above), got " +
                                                 km(st.toKm));
                    } else {
                        onRoute(st.toKm, path + "/to");
                    }
                } else {
                    have = false;
                }
            } else {
                have = false;
            }
            if (have) {
                st.from = r.distanceAt(st.fromKm);
                st.to = r.distanceAt(st.toKm);
                into.push_back(st);
            }
        }
    };
    // Horn and wiper windows need three zone lengths, rain and tunnels two. Both the wiper and the
    // rain stretches must be read before the check that follows.
    const float bonusMin = 3 * kZoneLength;
    stretches("horn", bonusMin, r.horn);
    stretches("wiper", bonusMin, r.wiper);
    stretches("rain", 2 * kZoneLength, r.rain);
    stretches("tunnels", 2 * kZoneLength, r.tunnels);
    // A window has to fit inside a single rain stretch, with the ends included. With rain from 10
    // to 20 and from 21 to 30, a window from 10 to 15 passes and one from 18 to 22 does not,
    // although each of its ends lies in rain.
    for (size_t i = 0; i < r.wiper.size(); ++i) {
        bool inside = false;
        for (const auto& rain : r.rain)
            inside = inside || (r.wiper[i].fromKm >= rain.fromKm && r.wiper[i].toKm <= rain.toKm);
        if (!inside) p.fail("/wiper/" + std::to_string(i), "expected the wiper window inside a rain stretch");
    }
    if (details) {
        // Counts the entries in the document, so one that failed to read is not also reported as
        // missing; the message adds how many were read. `contains` must come first, because `[]`
        // on a constant JSON object requires the key to exist.
        size_t given = (doc.contains("horn") && doc["horn"].is_array() ? doc["horn"].size() : 0) +
                       (doc.contains("wiper") && doc["wiper"].is_array() ? doc["wiper"].size() : 0);
        if (static_cast<int>(given) != details->totalHorn_Wiper)
            p.fail(doc.contains("horn") ? "/horn" : "/wiper",
                   "expected " + std::to_string(details->totalHorn_Wiper) +
                       " horn and wiper windows in all (level " + std::to_string(r.level) + "), got " +
                       std::to_string(given) + " (" + std::to_string(r.horn.size()) + " horn, " +
                       std::to_string(r.wiper.size()) + " wiper)");
    }

    // ---- level crossings ----
    if (const json* a = p.array(doc, "crossings", false)) {
        for (size_t i = 0; i < a->size(); ++i) {
            std::string path = "/crossings/" + std::to_string(i);
            const json& s = (*a)[i];
            if (!p.keys(s, path, {"km"})) continue;
            RouteCrossing c;
            if (const json* k = p.member(s, path, "km", true)) {
                // With a single value to read, a crossing is added as soon as its post is a
                // number. A post out of order is kept as well, and the next one is compared with
                // it.
                if (p.number(*k, path + "/km", c.km)) {
                    onRoute(c.km, path + "/km");
                    if (!r.crossings.empty() && c.km <= r.crossings.back().km)
                        p.fail(path + "/km", "expected a kilometre post above " + km(r.crossings.back().km) +
                                                 ", got " + km(c.km));
                    c.distance = r.distanceAt(c.km);
                    r.crossings.push_back(c);
                }
            }
        }
    }

    parseRouteTrackside(doc, r, errors);
    // Runs only while nothing has failed, so it gets a route whose parts above are complete.
    // `details` cannot be null here, because each way of leaving it null has added a message.
    if (p.ok()) parseTraffic(doc, r, details, errors);

    // Asked again because parseTraffic may have added messages of its own.
    if (!p.ok()) return false;
    out = std::move(r);
    return true;
}

// `name` comes without folder or extension: "level3" reads routes/level3.json under the content
// root. The label passed on is "level3.json", from which parseRoute checks the level number. A
// file that cannot be read adds one message and leaves `out` as it was.
bool loadRoute(const std::filesystem::path& contentRoot, const std::string& name, Route& out,
               std::vector<std::string>& errors) {
    std::string rel = "routes/" + name + ".json";
    json doc;
    std::string err;
    if (!SceneFiles::readJsonFile(contentRoot, rel, doc, err, nullptr, "ROUTE")) {
        errors.push_back(err);
        return false;
    }
    return parseRoute(doc, name + ".json", out, errors);
}

// Checks a route file at any path and throws the parsed route away. An empty list means that the
// file was read and passed every check.
std::vector<std::string> validateRoute(const std::filesystem::path& file) {
    std::vector<std::string> errors;
    json doc;
    std::string err;
    std::filesystem::path dir = file.parent_path();
    std::string name = file.filename().string();
    // A bare file name has an empty parent path, so the current folder is named explicitly.
    if (!SceneFiles::readJsonFile(dir.empty() ? std::filesystem::path(".") : dir, name, doc, err, nullptr,
                                  "ROUTE")) {
        errors.push_back(err);
        return errors;
    }
    Route r;
    parseRoute(doc, name, r, errors);
    return errors;
}

// Simulates the drive in steps of 1/30 second and adds up the time in motion; waiting at stations
// is not included. Ratings below 1 give 0, which also keeps the braking formula from dividing by
// zero.
double estimateDriveSeconds(const Route& route, int controlRating) {
    if (route.stations.size() < 2 || controlRating < 1) return 0;
    const double a = controlRating; // km/h per second
    const double dt = 1.0 / 30;
    double total = 0;
    for (size_t i = 1; i < route.stations.size(); ++i) {
        double x = route.stations[i - 1].distance;
        const double stop = route.stations[i].distance;
        // Every leg starts from a standstill. The braking formula below follows from 0.5 units per
        // km/h and second: the mean speed (v + w) / 2 times 0.5, over (v - w) / a seconds. From
        // 100 km/h to 0 at a rating of 10 that is 0.25 * 10000 / 10 = 250 units.
        double v = 0; // km/h
        // Braking distance (scene units) from v to w km/h at the rating: 0.25 (v² − w²) / a.
        auto brake = [&](double from, double to) { return 0.25 * (from * from - to * to) / a; };
        // A leg ends within half a unit of the stop. The guard bounds the work at 200000 steps,
        // about 6667 simulated seconds per leg.
        for (int guard = 0; guard < 200000 && x < stop - 0.5; ++guard) {
            double limit = route.limitAt(static_cast<float>(x));
            // The train slows when it is over the limit, or when stopping from its present speed
            // would take all the distance left. The loop below adds the lower limits ahead, each
            // as soon as braking down to it needs the whole way to its sign.
            bool slow = v > limit || brake(v, 0) >= stop - x;
            for (const auto& l : route.limits)
                if (l.distance > x && l.limit < v && brake(v, l.limit) >= l.distance - x) slow = true;
            // The speed is not let below 1 km/h while slowing, so the train still creeps up to the
            // stop when it has braked a little early; at 0 it would stay short of it until the
            // guard ran out. Speeding up is capped at the limit in force.
            if (slow)
                v = std::max(v - a * dt, 1.0);
            else
                v = std::min(v + a * dt, limit);
            // Uses the speed just updated, at the same 0.5 units per km/h and second as the
            // braking formula: 60 km/h moves the train one unit per step.
            x += 0.5 * v * dt;
            total += dt;
        }
    }
    return total;
}

// Turns the level's time text of minutes and seconds into seconds: "5:30" gives 5 * 60 + 30 = 330.
// An unknown level, or a text that does not begin with two numbers around a colon, gives 0.
int targetSeconds(int level) {
    const LevelDetails* d = LevelTable::find(level);
    if (!d) return 0;
    int m = 0, s = 0;
    if (std::sscanf(d->totalTimeDisplay, "%d:%d", &m, &s) != 2) return 0;
    return m * 60 + s;
}

} // namespace lp::content
