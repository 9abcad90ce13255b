/*
 * Reads the signals, computer trains, water, boat, aeroplane and camera views of a route document,
 * writes them into the driving scene as JSON objects, and checks the scene once it is built.
 * parseTraffic turns kilometre posts into track distances and works out where each signal's
 * computer train must stand; addTraffic lays the result out along the track line;
 * checkTrafficScene looks at the loaded engine objects. The three are tied by the train numbers
 * given in parseTraffic, which name the start zones, the train groups and the controller's list.
 * The stations and the scale must be read before parseTraffic, and the controller object must be
 * in the list before addTraffic.
 */
#include "content/RouteSignals.h"

#include "content/RouteJson.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "content/Route.h"
#include "content/RouteGeometry.h"
#include "drive/GamePlayManager.h"
#include "drive/LevelTable.h"
#include "platform/Engine.h"
#include "platform/Registry.h"
#include "platform/Triggers.h"
#include "trackside/Signal_Missing.h"
#include "train/AITrainScript.h"

namespace lp::content {

namespace {

using nlohmann::json;

// ---------------------------------------------------------------- reading

using detail::kmText;

// Rounds to a whole number for messages, so 99.6 reads "100". A huge input number is cut at 63
// characters by snprintf instead of overrunning the buffer.
std::string unitsText(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

std::string secondsText(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// Reads values out of one route document. A failed check appends a message and returns false
// without throwing, so the caller can go on and collect further problems in one pass. It holds
// references to the route and the error list, which must outlive it.
struct Reader {
    const Route& r;
    std::vector<std::string>& errors;

    void fail(const std::string& path, const std::string& what) {
        errors.push_back("ROUTE: [" + r.file + "] " + path + ": " + what);
    }
    bool object(const json& j, const std::string& path, std::initializer_list<const char*> allowed) {
        return detail::checkKeys(j, path, allowed,
                                 [this](const std::string& p, const std::string& w) { fail(p, w); });
    }
    // A number under `key`; false (with the error) when it is required and missing or not a number.
    bool number(const json& j, const std::string& path, const char* key, double& out, bool required) {
        // An absent optional key returns true and leaves `out` as it was, so whatever the caller
        // put there beforehand serves as the default.
        auto it = j.find(key);
        if (it == j.end()) {
            if (required) fail(path + "/" + key, "missing");
            return !required;
        }
        // Non-finite values are turned away here because a range test such as the one in post() is
        // false for NaN on both sides and would let it through.
        if (!it->is_number() || !std::isfinite(it->get<double>())) {
            fail(path + "/" + key, "expected number, got " + lp::detail::jsonKind(*it));
            return false;
        }
        out = it->get<double>();
        return true;
    }
    bool whole(const json& j, const std::string& path, const char* key, int& out, int lo, int hi,
               const char* what) {
        // Starts from the caller's value, so a default for an absent key goes through the same
        // range check as a given one and must itself lie between lo and hi.
        double v = out;
        if (!number(j, path, key, v, false)) return false;
        // Accepts 2.0 as 2 but refuses 2.5. The range is tested before the cast below, since
        // casting a double that does not fit an int is undefined. The message shows a fraction
        // with kmText, because unitsText would round it to a whole number.
        if (std::floor(v) != v || v < lo || v > hi) {
            fail(path + "/" + key, "expected " + std::string(what) + " from " + std::to_string(lo) + " to " +
                                       std::to_string(hi) + ", got " +
                                       (std::floor(v) == v ? unitsText(v) : kmText(v)));
            return false;
        }
        out = static_cast<int>(v);
        return true;
    }
    // A kilometre post between the first and the last station.
    bool post(const json& j, const std::string& path, const char* key, double& out, bool required = true) {
        if (!number(j, path, key, out, required)) return false;
        // For an absent optional post the range check is skipped, as `out` then holds the caller's
        // default and not a post.
        if (!j.contains(key)) return true;
        // Needs at least one station; parseTraffic returns early with fewer than two. Both end
        // posts are themselves allowed.
        const double a = r.stations.front().km, b = r.stations.back().km;
        if (out < a || out > b) {
            fail(path + "/" + key, "expected a kilometre post from " + kmText(a) + " to " + kmText(b) +
                                       " (the first and the last station), got " + kmText(out));
            return false;
        }
        return true;
    }
    // Returns nullptr both for an absent key and for a value that is not an array, but the second
    // also adds an error. The pointer refers into `doc` and lives no longer than it does.
    const json* list(const json& doc, const char* key) {
        auto it = doc.find(key);
        if (it == doc.end()) return nullptr;
        if (!it->is_array()) {
            fail(std::string("/") + key, "expected array, got " + lp::detail::jsonKind(*it));
            return nullptr;
        }
        return &*it;
    }
};

// Seconds a driver keeping to the upper limits takes from `from` to `to` along the line.
float secondsAtLimits(const Route& r, float from, float to) {
    // Adds up the time step by step, taking the limit at the start of each step for the whole of
    // it; the last step is shortened to end at `to`. The result is 0 when `to` is not past `from`.
    float t = 0;
    for (float d = from; d < to; d += kWaypointSpacing) {
        // A limit of 60 gives 30 units a second, so 90 units take 3 s. Limits under 20 count as
        // 20, which keeps the speed at 10 or more and the division below away from zero.
        const float v = static_cast<float>(std::max(20, r.limitAt(d))) * 0.5f; // units a second
        t += std::min(kWaypointSpacing, to - d) / v;
    }
    return t;
}

// The stop (station index) at or before a track distance, and the one after it.
size_t stationBefore(const Route& r, float d) {
    // Starts at 0, so a distance ahead of the first station also yields station 0. The scan keeps
    // the last match, which is the nearest stop as long as the stations stand in rising order; a
    // distance exactly at a station counts as that station.
    size_t k = 0;
    for (size_t i = 0; i < r.stations.size(); ++i)
        if (r.stations[i].distance <= d) k = i;
    return k;
}

} // namespace

// Gives the highest track number in use, not the number of different tracks: a single train on
// track 3 gives 3, since the tracks nearer the line are counted with it. Without signals or trains
// it is 0.
int RouteTraffic::tracksUsed() const {
    int n = 0;
    for (const auto& s : signals)
        n = std::max(n, s.track);
    for (const auto& t : trains)
        n = std::max(n, t.track);
    return n;
}

// A positive margin widens the stretches and a negative one narrows them. With water from 1000 to
// 1100 and a margin of -40, distances between 1040 and 1060 count; a stretch of 80 units or less
// then has no place left that does.
bool RouteTraffic::inWater(float d, float margin) const {
    for (const auto& [a, b] : water)
        if (d > a - margin && d < b + margin) return true;
    return false;
}

// The first zone has no number and the second is "AITrainStart2". The group names in computerTrain
// do start at 1, so index 0 pairs "AITrainStart" with "ComputerTrain1".
std::string startZoneName(int index) {
    return index == 0 ? "AITrainStart" : "AITrainStart" + std::to_string(index + 1);
}

// Builds everything in a local RouteTraffic and hands it to the route at the very end. A bad entry
// is reported and skipped, so the entries after it are still checked in the same run.
void parseTraffic(const json& doc, Route& r, const LevelDetails* details, std::vector<std::string>& errors) {
    RouteTraffic t;
    Reader rd{r, errors};
    // The list may already hold problems from other keys, so success is judged by whether the
    // count has grown and not by whether the list is empty.
    const size_t before = errors.size();
    // Posts are checked against the first and the last station, so with fewer than two there is
    // nothing to measure by; it returns without an error of its own and leaves route.traffic
    // untouched.
    if (r.stations.size() < 2) return;
    const float stopHalf = kStopZoneLength / 2;

    // ---- signals ----
    if (const json* a = rd.list(doc, "signals")) {
        for (size_t i = 0; i < a->size(); ++i) {
            const std::string path = "/signals/" + std::to_string(i);
            const json& j = (*a)[i];
            if (!rd.object(j, path, {"km", "track", "wait"})) continue;
            RouteSignal s;
            double wait = s.wait;
            // In this chain the call stands to the left of `&& ok`, so each field is checked and
            // reported even after an earlier one has failed; the other way round, short-circuiting
            // would hide the later errors.
            bool ok = rd.post(j, path, "km", s.km);
            ok = rd.whole(j, path, "track", s.track, 1, kSideTracks, "a track beside the line") && ok;
            ok = rd.number(j, path, "wait", wait, false) && ok;
            if (j.contains("wait") && (wait < 3 || wait > 120)) {
                rd.fail(path + "/wait", "expected 3 to 120 seconds, got " + kmText(wait));
                ok = false;
            }
            if (!ok) continue;
            s.wait = static_cast<float>(wait);
            s.distance = r.distanceAt(s.km);
            // Both points lie before the signal in the player's direction: at `start` the player's
            // train sets the computer train going, at `announce` the warning is shown.
            s.start = s.distance - kSignalStartLead;
            s.announce = s.distance - kSignalAnnounceLead;
            // Accepted signals must rise strictly, so two at the same post are refused. This keeps
            // t.signals in driving order, and the post, lamp and check-zone numbers follow that
            // order.
            if (!t.signals.empty() && s.km <= t.signals.back().km) {
                rd.fail(path + "/km", "expected a kilometre post above " + kmText(t.signals.back().km) +
                                          ", got " + kmText(s.km));
                continue;
            }
            // Its computer train sets off between the stop before it and the signal, so that a drive
            // resumed at that stop still finds the train standing ready.
            const size_t k = stationBefore(r, s.distance);
            const RouteStation& prev = r.stations[k];
            // Rearranged, the test says that the start zone's centre, `start`, lies at least half
            // a stop zone and one zone length past the previous station. The half stop zone is
            // left out for the first station.
            const float least = prev.distance + (k > 0 ? stopHalf : 0) + kZoneLength + kSignalStartLead;
            if (s.distance < least) {
                rd.fail(path + "/km", "expected the signal at least " + unitsText(least - prev.distance) +
                                          " scene units past the stop at " + prev.name + " (kilometre post " +
                                          kmText(prev.km + (least - prev.distance) / r.scale) +
                                          " or above: its computer train starts " +
                                          unitsText(kSignalStartLead) + " units before it), got " +
                                          kmText(s.km));
                continue;
            }
            if (k + 1 < r.stations.size()) {
                const RouteStation& next = r.stations[k + 1];
                // The missed-signal zone stands kSignalCheckPast beyond the signal. That zone's
                // centre must keep one zone length away from the near end of the next station's
                // stop zone, or the two would crowd each other.
                const float most = next.distance - stopHalf - kSignalCheckPast - kZoneLength;
                if (s.distance > most) {
                    rd.fail(path + "/km", "expected the signal clear of the stop at " + next.name +
                                              " (kilometre post " +
                                              kmText(next.km - (next.distance - most) / r.scale) +
                                              " or below), got " + kmText(s.km));
                    continue;
                }
            }
            t.signals.push_back(s);
        }
    }
    if (details) {
        // Counts the entries as written, not those accepted, so an entry refused above is not
        // reported a second time as missing. An absent key counts as none, and without a level
        // table row the count is not checked.
        const size_t given = doc.contains("signals") && doc["signals"].is_array() ? doc["signals"].size() : 0;
        if (static_cast<int>(given) != details->totalSignal)
            rd.fail("/signals", "expected " + std::to_string(details->totalSignal) + " signal" +
                                    (details->totalSignal == 1 ? "" : "s") + " (level " +
                                    std::to_string(r.level) + " has " + std::to_string(details->totalSignal) +
                                    " in the level table), got " + std::to_string(given));
    }

    // ---- computer trains on the other tracks ----
    if (const json* a = rd.list(doc, "traffic")) {
        for (size_t i = 0; i < a->size(); ++i) {
            const std::string path = "/traffic/" + std::to_string(i);
            const json& j = (*a)[i];
            if (!rd.object(j, path, {"start", "from", "to", "track", "coaches", "livery"})) continue;
            RouteTrain tr;
            bool ok = rd.post(j, path, "start", tr.startKm);
            ok = rd.post(j, path, "from", tr.fromKm) && ok;
            ok = rd.post(j, path, "to", tr.toKm) && ok;
            ok = rd.whole(j, path, "track", tr.track, 1, kSideTracks, "a track beside the line") && ok;
            ok = rd.whole(j, path, "coaches", tr.coaches, 0, 8, "coaches") && ok;
            if (auto l = j.find("livery"); l != j.end()) {
                if (!l->is_string() || l->get<std::string>().size() != 7 || l->get<std::string>()[0] != '#') {
                    rd.fail(path + "/livery", "expected a colour \"#rrggbb\"");
                    ok = false;
                } else {
                    tr.livery = l->get<std::string>();
                }
            }
            if (!ok) continue;
            tr.start = r.distanceAt(tr.startKm);
            tr.from = r.distanceAt(tr.fromKm);
            tr.to = r.distanceAt(tr.toKm);
            // `to` may lie below `from`: the train then runs against the player's direction, so
            // the length is taken without its sign. The least run of five spacings fits trackPath,
            // which lays at least five waypoints; shorter runs would squeeze them closer together.
            const float run = std::fabs(tr.to - tr.from);
            if (run < 5 * kComputerWaypointSpacing) {
                rd.fail(path + "/to", "expected a run of at least " +
                                          unitsText(5 * kComputerWaypointSpacing) + " scene units from " +
                                          kmText(tr.fromKm) + ", got " + unitsText(run));
                continue;
            }
            // The distance from the engine back to a little behind its last coach; with no coaches
            // it is still worked out as for one. `behind` is that point, against the direction of
            // travel. With a tail of 80, a train from 50 to 900 would reach back to -30 and is
            // refused, while one from 900 to 50 needs the line to reach 980.
            const float tail = coachBack(std::max(0, tr.coaches - 1)) + 6;
            const float behind = tr.to > tr.from ? tr.from - tail : tr.from + tail;
            if (behind < 0 || behind > r.trackLength()) {
                rd.fail(path + "/from", "expected room on the line behind the train for its " +
                                            std::to_string(tr.coaches) + " coaches (" + unitsText(tail) +
                                            " scene units), got " + kmText(tr.fromKm));
                continue;
            }
            t.trains.push_back(tr);
        }
    }
    if (t.computerTrains() > kMaxComputerTrains)
        rd.fail(doc.contains("traffic") ? "/traffic" : "/signals",
                "expected at most " + std::to_string(kMaxComputerTrains) +
                    " computer trains in all (one per signal and one per traffic entry), got " +
                    std::to_string(t.computerTrains()));

    // Computer trains are numbered in the order the player's train starts them.
    struct Starter {
        // One thing that sets a computer train going; exactly one of the two pointers is set. They
        // point into t.signals and t.trains, so neither vector may grow while `order` is in use.
        float at;
        RouteSignal* signal;
        RouteTrain* train;
    };
    std::vector<Starter> order;
    for (auto& s : t.signals)
        order.push_back({s.start, &s, nullptr});
    for (auto& tr : t.trains)
        order.push_back({tr.start, nullptr, &tr});
    // The stable sort settles ties: at the same distance a signal's train comes before a traffic
    // train, as the signals were put in first, and traffic trains keep the document's order.
    std::stable_sort(order.begin(), order.end(),
                     [](const Starter& a, const Starter& b) { return a.at < b.at; });
    // The position in the sorted order becomes the train number. With a signal's train starting at
    // 500 and traffic trains at 300 and 900, the signal's train gets 1 and the others 0 and 2.
    // Zone names, group names and the controller's list are all built from this number.
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i].signal) order[i].signal->train = static_cast<int>(i);
        if (order[i].train) order[i].train->train = static_cast<int>(i);
    }
    for (size_t i = 0; i < t.signals.size(); ++i) {
        RouteSignal& s = t.signals[i];
        const std::string path = "/signals/" + std::to_string(i);
        // The zone "SignalOn" clears the signal of the train started last: no other may start
        // between this one's start and the signal.
        for (const Starter& o : order)
            if (o.signal != &s && o.at >= s.start && o.at <= s.distance)
                rd.fail(path + "/km", "expected no other computer train to start between kilometre post " +
                                          kmText(r.stations.front().km + s.start / r.scale) +
                                          " and the signal, got one starting at kilometre post " +
                                          kmText(r.stations.front().km + o.at / r.scale));
        // The time from starting the computer train until the signal should clear: a drive at the
        // limits up to the signal, plus the wanted wait in front of it.
        const float seconds = secondsAtLimits(r, s.start, s.distance) + s.wait;
        s.clear = s.distance - kSignalClearBehind;
        // The train comes towards the player, so it is set back from the clearing zone by the way
        // it covers in that time. If the pace were 10 units a second and the time 30 s, it would
        // stand 300 units beyond the zone and reach it as the wait runs out. A slower player waits
        // less, since the train is already on its way.
        s.trainFrom = s.clear + kComputerTrainPace * seconds;
        // The farthest point of that train: coachBack(4) is the fifth coach. The 4 belongs with
        // the five coaches that TrafficWriter::signal passes to computerTrain, so the two must
        // change together.
        const float room = s.trainFrom + coachBack(4) + 6;
        if (room > r.trackLength())
            rd.fail(path + "/wait", "expected room ahead of the signal on track " + std::to_string(s.track) +
                                        " for its computer train, " + secondsText(seconds) +
                                        " s away from it at its pace (" + unitsText(room - s.distance) +
                                        " scene units), got " + unitsText(r.trackLength() - s.distance));
    }

    // ---- water, boat, aeroplane, views ----
    if (const json* a = rd.list(doc, "water")) {
        for (size_t i = 0; i < a->size(); ++i) {
            const std::string path = "/water/" + std::to_string(i);
            const json& j = (*a)[i];
            if (!rd.object(j, path, {"from", "to", "name"})) continue;
            double from = 0, to = 0;
            // Stops at the first bad post of an entry, unlike the signals above, so one entry
            // gives one message here.
            if (!rd.post(j, path, "from", from) || !rd.post(j, path, "to", to)) continue;
            std::string name;
            // The name is optional, but an empty string is refused. An empty entry in waterNames
            // therefore means an unnamed river, and bridgeNames relies on that to leave out its
            // board.
            if (auto n = j.find("name"); n != j.end()) {
                if (!n->is_string() || n->get<std::string>().empty()) {
                    rd.fail(path + "/name", "expected the river's name (a string), got " +
                                                (n->is_string() ? std::string("\"\"") : lp::detail::jsonKind(*n)));
                    continue;
                }
                name = n->get<std::string>();
            }
            if (to <= from) {
                rd.fail(path + "/to",
                        "expected a kilometre post above " + kmText(from) + ", got " + kmText(to));
                continue;
            }
            // The water is dry of stations when each one, with 110 units on either side, lies
            // wholly before or wholly after it. For a station at 1000, water from 1105 is refused
            // and water from 1111 is accepted.
            bool dry = true;
            for (const auto& s : r.stations)
                dry = dry && (s.distance + 110 < r.distanceAt(from) || s.distance - 110 > r.distanceAt(to));
            if (!dry) {
                rd.fail(path, "expected the water clear of the stations (110 scene units or more)");
                continue;
            }
            // The two lists are filled together and share their index; bridgeNames looks up a
            // stretch's name by it. A stretch without a name must still add its empty string.
            t.water.push_back({r.distanceAt(from), r.distanceAt(to)});
            t.waterNames.push_back(name);
        }
    }
    // Shared by the boat and the aeroplane, which have the same two posts. `present` is set last,
    // so an absent key or a failed check leaves it unset and no object is built.
    auto mover = [&](const char* key, RouteMover& m) {
        auto it = doc.find(key);
        if (it == doc.end()) return;
        const std::string path = std::string("/") + key;
        if (!rd.object(*it, path, {"start", "km"})) return;
        if (!rd.post(*it, path, "start", m.startKm) || !rd.post(*it, path, "km", m.km)) return;
        m.start = r.distanceAt(m.startKm);
        m.at = r.distanceAt(m.km);
        m.present = true;
    };
    mover("boat", t.boat);
    mover("plane", t.plane);
    // Looks in t.water, so the water list must be read before this. The boat's post must lie more
    // than 40 units inside a stretch, which keeps the boat off the banks.
    if (t.boat.present && !t.inWater(t.boat.at, -40))
        rd.fail("/boat/km", "expected a kilometre post over water (see \"water\"), got " + kmText(t.boat.km));
    if (const json* a = rd.list(doc, "views")) {
        for (size_t i = 0; i < a->size(); ++i) {
            const std::string path = "/views/" + std::to_string(i);
            const json& j = (*a)[i];
            if (!rd.object(j, path, {"from", "to", "side"})) continue;
            RouteView v;
            if (!rd.post(j, path, "from", v.fromKm) || !rd.post(j, path, "to", v.toKm)) continue;
            if (auto s = j.find("side"); s != j.end()) {
                // Comparing a JSON value with a string is simply false for other types, so a
                // number here ends in the error below without an exception.
                if (*s == "L" || *s == "R") {
                    v.side = s->get<std::string>()[0];
                } else {
                    rd.fail(path + "/side", "expected \"L\" or \"R\"");
                    continue;
                }
            }
            v.from = r.distanceAt(v.fromKm);
            v.to = r.distanceAt(v.toKm);
            // The difference keeps its sign, so a view written backwards is negative and fails
            // too. The start and stop zones are centred on the two ends, each one zone length
            // long, so at least two zone lengths remain between them.
            if (v.to - v.from < 3 * kZoneLength) {
                rd.fail(path + "/to", "expected a view at least " + unitsText(3 * kZoneLength) +
                                          " scene units long, got " + unitsText(v.to - v.from));
                continue;
            }
            t.views.push_back(v);
        }
    }
    // All or nothing: one new error and the route keeps the traffic it had, so addTraffic does not
    // see a half-read set.
    if (errors.size() == before) r.traffic = std::move(t);
}

// ---------------------------------------------------------------- building

namespace {

// Rounds to three decimals for the scene document. The comparison turns a negative zero into a
// plain one: -0.0004 rounds to -0, which equals 0 and is written as 0.0.
double round3(double v) {
    double r = std::round(v * 1000.0) / 1000.0;
    return r == 0 ? 0.0 : r;
}
json vec(Vec3 v) {
    return json::array({round3(v.x), round3(v.y), round3(v.z)});
}
// Makes a scene object, leaving out the rotation when the yaw is 0 and the components and children
// when they are empty. Callers that need one of those keys later must create it by assignment.
json obj(const std::string& name, Vec3 pos, float yaw, json components = json::array(),
         json children = json::array()) {
    json o{{"name", name}, {"position", vec(pos)}};
    if (yaw != 0) o["rotation"] = json::array({0, round3(yaw), 0});
    if (!components.empty()) o["components"] = std::move(components);
    if (!children.empty()) o["children"] = std::move(children);
    return o;
}
// Adds the `_Glow` float for lamps that are meant to shine; other materials carry no `floats` key
// at all.
json mat(const std::string& name, const std::string& colour, bool glow = false) {
    json m{{"name", name}, {"color", colour}};
    if (glow) m["floats"] = json{{"_Glow", 1}};
    return m;
}
json shape(const std::string& mesh, json material) {
    return json{{"type", "Renderer"}, {"mesh", mesh}, {"materials", json::array({std::move(material)})}};
}
// The light itself is written as switched on. The green signal lamp is dark at the start because
// its whole object is inactive, not because of this flag.
json light(const std::string& colour, float intensity = 1) {
    return json{{"type", "Light"}, {"color", colour}, {"intensity", intensity}, {"on", true}};
}
json box(Vec3 size) {
    return json{{"type", "BoxCollider"}, {"size", vec(size)}};
}
json scaled(json o, Vec3 s) {
    o["scale"] = vec(s);
    return o;
}
// A plain box shape, for the parts of the boat, the aeroplane, the water and the bridge.
json part(const std::string& name, Vec3 pos, Vec3 size, const std::string& material,
          const std::string& colour) {
    // The size goes in as the scale of a box mesh, and no rotation is set. Parts that must lie
    // along the track get their rotation from the caller afterwards.
    return scaled(obj(name, pos, 0, json::array({shape("box", mat(material, colour))})), size);
}

// Turns traffic data into scene objects and appends them to the caller's list. Places are given as
// a distance along the line and a lateral offset, negative to the left and positive to the right.
// It stores references, so the route, the line and the list must outlive it.
struct TrafficWriter {
    const Route& r;
    const TrackLine& line;
    json& objects;

    // A point beside the line; past either end of it the line runs on straight.
    Vec3 at(float d, float lateral = 0, float up = 0) const {
        // The track distance of the last waypoint. The distance is clamped to the line and any
        // excess is added along the heading at that end: with an end at 4000, 4100 lies 100 units
        // straight ahead of it, and -50 lies 50 units behind the start. Within the line the excess
        // is zero.
        const float end =
            line.points.empty() ? 0 : static_cast<float>(line.points.size() - 1) * kWaypointSpacing;
        const float on = std::clamp(d, 0.0f, end);
        Vec3 p =
            line.at(on) + forwardOf(line.headingAt(on)) * (d - on) + rightOf(line.headingAt(on)) * lateral;
        p.y += up;
        return p;
    }
    float yaw(float d) const { return line.headingAt(d); }
    void add(json o) { objects.push_back(std::move(o)); }

    // A trigger box centred on the given point: `width` across the track, 10 high and kZoneLength
    // along it, turned to the track's heading. The scripts follow the collider in the order given.
    json zone(const std::string& name, float d, float lateral, float width, json scripts) {
        json comps = json::array({box({width, 10, kZoneLength})});
        for (auto& s : scripts)
            comps.push_back(std::move(s));
        return obj(name, at(d, lateral), yaw(d), std::move(comps));
    }
    // The script gets no fields, so zones carrying it differ just in name and place. Their names
    // must therefore stay as they are.
    static json dispatcher() { return json{{"type", "TrainDetectingScript"}}; }

    // Waypoints along track `track` from `from` to `to` (either way), every spacing or closer, at
    // least five of them (so that the mover keeps the coaches' pace), moved `back` units back
    // against the direction of travel.
    std::vector<Vec3> trackPath(float from, float to, int track, float back) const {
        // Counts from k = 1, so the first waypoint lies one step ahead of the start and the last
        // one at `to`, less `back`. From 1000 to 900 in five steps with `back` at 30, the points
        // run from 1010 down to 930. The engine and its coaches get the same number of points, so
        // waypoint k of a coach lies `back` units behind the engine's waypoint k.
        const float run = std::fabs(to - from), dir = to >= from ? 1.0f : -1.0f;
        const int n = std::max(5, static_cast<int>(std::ceil(run / kComputerWaypointSpacing)));
        std::vector<Vec3> pts;
        for (int k = 1; k <= n; ++k)
            pts.push_back(at(from + dir * (run * static_cast<float>(k) / static_cast<float>(n) - back),
                             trackLateral(track)));
        return pts;
    }
    static json points(const std::vector<Vec3>& pts) {
        json a = json::array();
        for (const Vec3& p : pts)
            a.push_back(vec(p));
        return a;
    }

    // A computer train: the mover "AITrain" (engine, head lamps, trigger volume) and its coaches,
    // in a group of their own. `mover` gets the fields of its signal, if it works one.
    void computerTrain(int index, float from, float to, int track, int coaches, const std::string& livery,
                       json mover) {
        // The group name is part of the references written below and in addTraffic, as in
        // "ComputerTrain1/AITrain", so a change here must be made there too.
        const std::string group = "ComputerTrain" + std::to_string(index + 1);
        // Trains running towards falling distances are turned by 180 degrees from the track's
        // heading, and their coaches trail on the side of rising distances.
        const float dir = to >= from ? 1.0f : -1.0f;
        const float heading = yaw(from) + (dir < 0 ? 180.0f : 0.0f);
        const float lateral = trackLateral(track);
        mover["type"] = "AITrainScript";
        mover["path"] = points(trackPath(from, to, track, 0));
        json coachRefs = json::array();
        json children = json::array();
        for (int c = 0; c < coaches; ++c) {
            const std::string name = "AICoach" + std::to_string(c + 1);
            coachRefs.push_back(group + "/" + name);
            const float back = coachBack(c);
            json comps =
                json::array({shape("coach", mat("Livery", livery)),
                             json{{"type", "AI_Coach"}, {"path", points(trackPath(from, to, track, back))}}});
            json lamps = json::array();
            // The tail lamp goes on the last coach, at its rear end; a train without coaches has
            // none.
            if (c == coaches - 1)
                lamps.push_back(obj("TailLamp", {0, 1.3f, -5.2f}, 0, json::array({light("#ff2a1a")})));
            // Each coach takes the heading at its own place, not the engine's, so a train standing
            // on a curve follows the track.
            children.push_back(obj(name, at(from - dir * back, lateral),
                                   yaw(from - dir * back) + (dir < 0 ? 180.0f : 0.0f), comps, lamps));
        }
        mover["Coach"] = coachRefs;
        json engineParts =
            json::array({obj("Body", {0, 0, -5}, 0, json::array({shape("engine", mat("Livery", livery))})),
                         obj("HeadLamp", {0, 3.6f, 0.2f}, 0, json::array({light("#fff1c4", 1.5f)})),
                         obj("LowLampL", {-0.55f, 1.3f, 0.2f}, 0, json::array({light("#fff1c4")})),
                         obj("LowLampR", {0.55f, 1.3f, 0.2f}, 0, json::array({light("#fff1c4")}))});
        json engine = obj("AITrain", at(from, lateral), heading,
                          json::array({box({3, 3, 6}), json{{"type", "Rigidbody"}}, mover}), engineParts);
        children.insert(children.begin(), engine);
        // The group has no position of its own, because the engine and the coaches are already
        // placed in the line's coordinates; giving it one would shift the whole train.
        add(json{{"name", group}, {"children", children}});
    }

    // A signal of the player's line: post with its red and green lamps (the green one off) and the
    // aspect lamp that the computer train blinks; the warning, start, clearing and missed-signal
    // zones; the computer train standing on its track past the post.
    void signal(size_t n, const RouteSignal& s) {
        // Two numberings meet here: `n` counts signals and s.train counts computer trains. The
        // second signal with train number 3 gives "SignalPost2" and "SignalCheck2", but
        // "AITrainStart4" and "ComputerTrain4".
        const std::string no = std::to_string(n + 1);
        const std::string post = "SignalPost" + no;
        const std::string red = "SignalRed" + no, green = "SignalGreen" + no;
        json lamps = json::array(
            {obj(red, {0, 5.3f, -0.3f}, 0,
                 json::array({shape("lamp", mat("SignalRed", "#ff2a1a", true)), light("#ff2a1a", 2)})),
             obj(green, {0, 4.55f, -0.3f}, 0,
                 json::array({shape("lamp", mat("SignalGreen", "#2aff5a", true)), light("#2aff5a", 2)})),
             obj("Aspect", {0, 6.1f, -0.3f}, 0, json::array({shape("lamp", mat("SignalDark", "#202020"))}))});
        // Index 1 is the green lamp in the array above, so the order there matters.
        // checkTrafficScene reports a green lamp that is active at the start.
        lamps[1]["active"] = false;
        add(obj(post, at(s.distance, -kTrackGap / 2), yaw(s.distance),
                json::array({shape("signal", mat("SignalPost", "#3a3a3a"))}), lamps));
        // Without the registered script the warning zone is left out; the zones below are written
        // in either case.
        if (Registry::find("Turn_Signal_Ahead"))
            add(zone("SignalAhead", s.announce, 0, kZoneWidth,
                     json::array({json{{"type", "Turn_Signal_Ahead"}, {"Signal", true}}})));
        add(zone(startZoneName(s.train), s.start, 0, kZoneWidth, json::array({dispatcher()})));
        // This zone lies on the computer train's own track and is narrow, because it is that train
        // and not the player's that clears the signal by reaching it.
        add(zone("SignalOn", s.clear, trackLateral(s.track), 4, json::array({dispatcher()})));
        // Stands past the post on the player's line and refers to the green lamp by its path, so
        // passing can be judged by whether that lamp is on.
        add(zone("SignalCheck" + std::to_string(n + 1), s.distance + kSignalCheckPast, 0, 6,
                 json::array({json{{"type", "Signal_Missing"}, {"Green_Light", post + "/" + green}}})));
        // The lamp paths must match the names given to the post and its lamps above.
        // checkTrafficScene pairs a signal with its train by comparing this `greenLight` with the
        // check zone's `Green_Light`.
        json mover{
            {"redLight", post + "/" + red},
            {"greenLight", post + "/" + green},
            {"Signal_Obj", post + "/Aspect"},
            {"Sig_NEW_Matirial", json::array({mat("SignalDark", "#202020"), mat("SignalRed", "#ff2a1a", true),
                                              mat("SignalGreen", "#2aff5a", true)})}};
        // The run starts beyond the signal and ends kSignalTrainRunOn past the clearing zone, so
        // the train passes through the zone instead of stopping in it. The end is kept at 10 or
        // more, which holds it on the line.
        computerTrain(s.train, s.trainFrom, std::max(10.0f, s.clear - kSignalTrainRunOn), s.track, 5,
                      "#6b6f78", mover);
    }

    void water(const RouteTraffic& t) {
        json parts = json::array();
        for (const auto& [from, to] : t.water) {
            const float mid = (from + to) / 2, len = to - from;
            // In tiles: the window works out its fog per corner, so one huge box would be all fog.
            constexpr float kTile = 50, kHalfWidth = 350;
            // The water reaches 20 units past each end of the stretch. A length of 120 makes 160
            // in all and needs four tiles of 40; a length of 110 makes 150 and needs three of 50.
            // Rounding up keeps a tile at 50 or less.
            const int along = std::max(1, static_cast<int>(std::ceil((len + 40) / kTile)));
            const float step = (len + 40) / static_cast<float>(along);
            for (int i = 0; i < along; ++i) {
                const float d = from - 20 + step * (static_cast<float>(i) + 0.5f);
                // Starting from the row number and counting on across the row gives a chessboard,
                // so tiles that share an edge differ in height both along and across the track.
                int k = i;
                for (float lateral = -kHalfWidth + kTile / 2; lateral < kHalfWidth; lateral += kTile, ++k) {
                    // Overlapping a little, every other one a hair higher: no seams between them.
                    const float up = -0.35f + (k % 2 ? 0.02f : 0.0f);
                    // The extra 0.6 gives a tile 0.3 of overlap on each side.
                    json w = part("Water", at(d, lateral, up), {kTile + 0.6f, 0.1f, step + 0.6f}, "Water",
                                  "#0e3550");
                    w["rotation"] = json::array({0, round3(yaw(d)), 0});
                    parts.push_back(w);
                }
            }
            // The bridge: girders either side of the track and piers under it.
            for (float side : {-2.2f, 2.2f}) {
                // One straight box on either side, turned to the heading at the middle of the
                // bridge and reaching 10 units past each end of the water.
                json g = part("Girder", at(mid, side, 0.5f), {0.3f, 1.0f, len + 20}, "Girder", "#55606b");
                g["rotation"] = json::array({0, round3(yaw(mid)), 0});
                parts.push_back(g);
            }
            // Piers stand 40 units apart from the first bank on: water 100 long gets three, at 0,
            // 40 and 80.
            for (float d = from; d <= to; d += 40) {
                json p = part("Pier", at(d, 0, -2.5f), {3.5f, 4, 1.5f}, "Pier", "#8d8578");
                p["rotation"] = json::array({0, round3(yaw(d)), 0});
                parts.push_back(p);
            }
        }
        if (!parts.empty()) add(json{{"name", "Creek"}, {"children", parts}});
    }

    // A named river's board beside the line, ahead of its bridge, as the stations' boards are.
    void bridgeNames(const RouteTraffic& t) {
        json boards = json::array();
        // Bounded by both lists, so a list of names shorter than the water list just leaves the
        // last stretches without boards.
        for (size_t i = 0; i < t.water.size() && i < t.waterNames.size(); ++i) {
            if (t.waterNames[i].empty()) continue;
            // The board stands 30 units before the water, but not before the start of the line:
            // water from 200 puts it at 170.
            const float d = std::max(0.0f, t.water[i].first - 30);
            boards.push_back(obj("BridgeName", at(d, 8), yaw(d) + 90,
                                 json::array({shape("nameboard", mat("NameBoard", "#f2d21b")),
                                              json{{"type", "Label"}, {"text", t.waterNames[i]}}})));
        }
        if (!boards.empty()) add(json{{"name", "BridgeNames"}, {"children", std::move(boards)}});
    }

    void boat(const RouteMover& b) {
        // It crosses the creek towards the bridge and stops short of it.
        std::vector<Vec3> path;
        // Six waypoints from 420 down to 45 units left of the line. The boat starts farther out,
        // at 500, so its first leg already heads for the bridge.
        for (float lateral = -420; lateral <= -45; lateral += 75)
            path.push_back(at(b.at, lateral, -0.2f));
        const Vec3 start = at(b.at, -500, -0.2f);
        json hull = json::array({part("Hull", {0, 0.3f, 0}, {3.2f, 1.2f, 11}, "Hull", "#8b3a2b"),
                                 part("Deck", {0, 0.95f, 0}, {3.0f, 0.15f, 10.5f}, "Deck", "#c9b48a"),
                                 part("Cabin", {0, 1.9f, -1.5f}, {2.2f, 1.8f, 3.5f}, "Cabin", "#f1efe8"),
                                 part("Mast", {0, 3.6f, 1.8f}, {0.15f, 4.0f, 0.15f}, "Mast", "#5b4a3a"),
                                 obj("MastLamp", {0, 5.7f, 1.8f}, 0, json::array({light("#fff1c4")}))});
        json comps = json::array({json{{"type", "AITrainScript"}, {"path", points(path)}}});
        add(obj("Boat", start, 0, comps, hull));
    }

    void plane(const RouteMover& p) {
        // A runway beside the line on the right, and the aeroplane taking off along it.
        const float lateral = 150;
        json strip = json::array();
        // The strip runs from 300 before to 1000 past the given point in tiles of 50, each turned
        // to the heading at its own middle so that it follows the line. The dashes lie 0.07 higher
        // than the tiles, which keeps them visible on top.
        for (float d = p.at - 300; d < p.at + 1000; d += 50) {
            json tile = part("Runway", at(d + 25, lateral, -0.25f), {36, 0.1f, 50}, "Runway", "#4a4a4e");
            tile["rotation"] = json::array({0, round3(yaw(d + 25)), 0});
            strip.push_back(tile);
            json dash =
                part("RunwayLine", at(d + 25, lateral, -0.18f), {0.8f, 0.1f, 24}, "RunwayLine", "#f4f4f0");
            dash["rotation"] = tile["rotation"];
            strip.push_back(dash);
        }
        add(json{{"name", "Airport"}, {"children", strip}});
        // Four waypoints: the mover runs at its faster pace.
        std::vector<Vec3> path = {at(p.at + 200, lateral, 1.6f), at(p.at + 650, lateral, 8),
                                  at(p.at + 1200, lateral - 20, 90), at(p.at + 2400, lateral - 120, 320)};
        json body = json::array({part("Fuselage", {0, 0, 0}, {2.8f, 2.8f, 26}, "Fuselage", "#f3f4f6"),
                                 part("Cheatline", {0, 0.2f, 0}, {2.9f, 0.5f, 25}, "Cheatline", "#1f5fa8"),
                                 part("Nose", {0, -0.2f, 13.6f}, {2.2f, 2.2f, 1.6f}, "Fuselage", "#f3f4f6"),
                                 part("Wings", {0, -0.6f, 1}, {30, 0.4f, 4.5f}, "Wing", "#d8dbe0"),
                                 part("Tailplane", {0, 0.6f, -11.5f}, {10, 0.3f, 2.6f}, "Wing", "#d8dbe0"),
                                 part("Fin", {0, 3.2f, -11.8f}, {0.4f, 5, 3.2f}, "Fin", "#1f5fa8"),
                                 obj("NavLampL", {-15, -0.6f, 1}, 0, json::array({light("#ff2a1a")})),
                                 obj("NavLampR", {15, -0.6f, 1}, 0, json::array({light("#2aff5a")})),
                                 obj("Beacon", {0, 1.6f, 0}, 0, json::array({light("#ffffff")}))});
        json comps = json::array({json{{"type", "AITrainScript"}, {"path", points(path)}}});
        // Stands 50 units in from the near end of the runway, at the same height as the first
        // waypoint, so the first 450 units are a level run. The climb follows: 8 up at 650 and
        // about 60 up where the runway ends at 1000.
        add(obj("Plane", at(p.at - 250, lateral, 1.6f), yaw(p.at), comps, body));
    }

    void views(const RouteTraffic& t) {
        // Without the script nothing could switch the cameras on or off, so neither they nor their
        // zones are written.
        if (!Registry::find("ExtraCamera_View")) return;
        json cams = json::array();
        for (size_t i = 0; i < t.views.size(); ++i) {
            const RouteView& v = t.views[i];
            const std::string name = "ExtraCam" + std::to_string(i + 1);
            const float side = v.side == 'L' ? -1.0f : 1.0f;
            // The camera stands beside the line at 70 % of the stretch and looks back at the track
            // at 30 %, towards the approaching train. For a view from 1000 to 1200 that is 1140
            // looking at 1060.
            const Vec3 from = at(v.from + (v.to - v.from) * 0.7f, side * 26, 9);
            const Vec3 look = at(v.from + (v.to - v.from) * 0.3f, 0, 2);
            const Vec3 d = look - from;
            const float horiz = std::sqrt(d.x * d.x + d.z * d.z);
            // Pitch and yaw come from the direction to the target; a positive pitch looks down. On
            // straight, level track the example above gives 7 units down over about 84 across, a
            // pitch near 4.8 degrees. The camera begins inactive and waits for its start zone.
            json cam{{"name", name},
                     {"position", vec(from)},
                     {"rotation", json::array({round3(std::atan2(-d.y, horiz) * kDegPerRadian),
                                               round3(std::atan2(d.x, d.z) * kDegPerRadian), 0})},
                     {"active", false},
                     {"components", json::array({{{"type", "Camera"}, {"fieldOfView", 50}, {"depth", 5}}})}};
            cams.push_back(cam);
            // Both zones name the camera by this path, so it must match the group name
            // "ExtraViews" used below.
            const std::string ref = "ExtraViews/" + name;
            add(zone(
                "ExtraViewStart", v.from, 0, kZoneWidth,
                json::array({json{{"type", "ExtraCamera_View"}, {"START", true}, {"Camera_Obj", ref}}})));
            add(zone("ExtraViewStop", v.to, 0, kZoneWidth,
                     json::array({json{{"type", "ExtraCamera_View"}, {"STOP", true}, {"Camera_Obj", ref}}})));
        }
        if (!cams.empty()) add(json{{"name", "ExtraViews"}, {"children", cams}});
    }
};

} // namespace

// Appends the objects for route.traffic and then fills in the controller's references to them. The
// traffic must come from a parse without errors, since distances and train numbers are used here
// without further checks.
void addTraffic(const Route& route, const TrackLine& line, json& objects) {
    const RouteTraffic& t = route.traffic;
    TrafficWriter w{route, line, objects};
    for (size_t i = 0; i < t.signals.size(); ++i)
        w.signal(i, t.signals[i]);
    for (const RouteTrain& tr : t.trains) {
        w.add(w.zone(startZoneName(tr.train), tr.start, 0, kZoneWidth,
                     json::array({TrafficWriter::dispatcher()})));
        // An empty mover means a train that works no signal: it gets its path and coaches but no
        // lamp references.
        w.computerTrain(tr.train, tr.from, tr.to, tr.track, tr.coaches, tr.livery, json::object());
    }
    w.water(t);
    w.bridgeNames(t);
    if (t.boat.present) {
        w.boat(t.boat);
        w.add(w.zone("BoatStart", t.boat.start, 0, kZoneWidth, json::array({TrafficWriter::dispatcher()})));
    }
    if (t.plane.present) {
        w.plane(t.plane);
        w.add(w.zone("PlaneStart", t.plane.start, 0, kZoneWidth, json::array({TrafficWriter::dispatcher()})));
    }
    w.views(t);

    // The controller hands the start, stop and signal zones to these.
    for (json& o : objects) {
        // Looks for the controller by object name and component type. If it is not in the list
        // yet, nothing is wired and no error is raised here.
        if (!o.is_object() || o.value("name", "") != "AllScripts" || !o.contains("components")) continue;
        for (json& c : o["components"]) {
            if (c.value("type", "") != "GamePlayManager") continue;
            // Replaces the whole list, in train-number order: entry i is the train whose start
            // zone is startZoneName(i). A different order would let a zone start the wrong train.
            json trains = json::array();
            for (int i = 0; i < t.computerTrains(); ++i)
                trains.push_back("ComputerTrain" + std::to_string(i + 1) + "/AITrain");
            c["totalAITrain"] = trains;
            if (t.boat.present) c["boatObject"] = "Boat";
            if (t.plane.present) c["FlyingPlaneObj"] = "Plane";
        }
    }
}

// Checks the loaded scene and not the JSON, so it also catches references that did not resolve.
// Problems are appended to `errors` and the check carries on.
void checkTrafficScene(Engine& e, const Route& route, std::vector<std::string>& errors) {
    auto fail = [&](const std::string& what) {
        errors.push_back("ROUTE: [" + route.file + "] built scene: " + what);
    };
    std::vector<Signal_Missing*> checks;
    std::vector<Vec3> signalOn;
    GamePlayManager* gpm = nullptr;
    // One pass gathers all that the checks need. If several objects carry a GamePlayManager, the
    // first one met is used.
    e.forEachObject([&](GameObject& o) {
        if (auto* c = o.getComponent<Signal_Missing>()) checks.push_back(c);
        if (o.name() == "SignalOn") signalOn.push_back(o.transform().position());
        if (!gpm) gpm = o.getComponent<GamePlayManager>();
    });
    // A level without a row in the table skips the count, but the zones that exist are still
    // checked below.
    const LevelDetails* row = LevelTable::find(route.level);
    if (row && static_cast<int>(checks.size()) != row->totalSignal)
        fail("expected " + std::to_string(row->totalSignal) + " missed-signal zones (level " +
             std::to_string(route.level) + "), got " + std::to_string(checks.size()));
    for (Signal_Missing* c : checks) {
        const std::string name = c->gameObject().name();
        // Without a lamp there is nothing to match a train by, so the remaining checks for this
        // zone are skipped.
        if (!c->Green_Light) {
            fail("the missed-signal zone " + name + " watches no green lamp");
            continue;
        }
        if (c->Green_Light->activeSelf()) fail("the green lamp of " + name + " is on at the start");
        // Searches the controller's trains for one whose green lamp is the same object as the
        // zone's. Null entries are passed over, and without a controller the search finds nothing
        // and the error below is reported.
        AITrainScript* clearer = nullptr;
        if (gpm)
            for (GameObject* t : gpm->totalAITrain)
                if (auto* m = t ? t->getComponent<AITrainScript>() : nullptr;
                    m && m->greenLight == c->Green_Light)
                    clearer = m;
        if (!clearer) {
            fail("no computer train of the controller clears the signal of " + name);
            continue;
        }
        // trackPath places waypoints no more than one spacing apart, with the first at most one
        // spacing from the start. A zone on the train's way therefore has a waypoint within that
        // distance, and comparing with the waypoints is enough.
        bool onItsWay = false;
        for (const Vec3& z : signalOn)
            for (const Vec3& p : clearer->path)
                onItsWay = onItsWay || distance(z, p) <= kComputerWaypointSpacing;
        if (!onItsWay) fail("no \"SignalOn\" zone lies on the way of the computer train that clears " + name);
    }
}

} // namespace lp::content
