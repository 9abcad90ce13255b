#include "platform/Triggers.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <unordered_map>

#include "platform/Behaviour.h"
#include "platform/Engine.h"

namespace lp {

// ---------------------------------------------------------------- volumes

namespace {

Vec3 absVec(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// The object carrying the live Rigidbody that `c` moves with, or null for a static zone.
GameObject* bodyOf(const Collider& c) {
    for (Transform* t = &c.transform(); t; t = t->parent()) {
        for (auto& comp : t->gameObject().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->attached())
                return &t->gameObject();
    }
    return nullptr;
}

bool boxBox(const WorldVolume& a, const WorldVolume& b) {
    // Separating axis test: the 3 face normals of each box and the 9 edge cross products.
    // The small epsilon keeps near-parallel edge pairs from producing a false separation.
    constexpr float kEps = 1e-6f;
    float r[3][3], ar[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = dot(a.axis[i], b.axis[j]);
            ar[i][j] = std::fabs(r[i][j]) + kEps;
        }
    Vec3 d = b.center - a.center;
    const float t[3] = {dot(d, a.axis[0]), dot(d, a.axis[1]), dot(d, a.axis[2])};
    const float ha[3] = {a.half.x, a.half.y, a.half.z};
    const float hb[3] = {b.half.x, b.half.y, b.half.z};

    for (int i = 0; i < 3; ++i) {
        float ra = ha[i];
        float rb = hb[0] * ar[i][0] + hb[1] * ar[i][1] + hb[2] * ar[i][2];
        if (std::fabs(t[i]) > ra + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ha[0] * ar[0][j] + ha[1] * ar[1][j] + ha[2] * ar[2][j];
        float rb = hb[j];
        float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(tj) > ra + rb) return false;
    }
    // Boxes turned alike to within rounding (the common case of unturned zones): every edge
    // cross product is then parallel to a face axis already tested.
    int parallel = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            parallel += std::fabs(r[i][j]) >= 1.0f - 1e-7f;
    if (parallel == 3) return true;
    // Axis a.axis[i] × b.axis[j].
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = ha[i1] * ar[i2][j] + ha[i2] * ar[i1][j];
            float rb = hb[j1] * ar[i][j2] + hb[j2] * ar[i][j1];
            float tt = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::fabs(tt) > ra + rb) return false;
        }
    }
    return true;
}

bool sphereBox(const WorldVolume& s, const WorldVolume& b) {
    // Distance from the sphere's centre to the closest point of the box, in the box's frame.
    Vec3 d = s.center - b.center;
    const float h[3] = {b.half.x, b.half.y, b.half.z};
    float dist2 = 0;
    for (int i = 0; i < 3; ++i) {
        float out = std::fabs(dot(d, b.axis[i])) - h[i];
        if (out > 0) dist2 += out * out;
    }
    return dist2 <= s.radius * s.radius;
}

bool sphereSphere(const WorldVolume& a, const WorldVolume& b) {
    float r = a.radius + b.radius;
    return (a.center - b.center).sqrLength() <= r * r;
}

} // namespace

Aabb WorldVolume::bounds() const {
    Vec3 e;
    if (sphere) {
        e = {radius, radius, radius};
    } else {
        Vec3 a0 = absVec(axis[0]) * half.x, a1 = absVec(axis[1]) * half.y, a2 = absVec(axis[2]) * half.z;
        e = a0 + a1 + a2;
    }
    return {center - e, center + e};
}

bool volumesOverlap(const WorldVolume& a, const WorldVolume& b) {
    if (a.sphere && b.sphere) return sphereSphere(a, b);
    if (a.sphere) return sphereBox(a, b);
    if (b.sphere) return sphereBox(b, a);
    return boxBox(a, b);
}

bool collidersOverlap(const Collider& a, const Collider& b) {
    return volumesOverlap(a.worldVolume(), b.worldVolume());
}

WorldVolume BoxCollider::worldVolume() const {
    const Transform& t = transform();
    Quat r = t.rotation();
    Vec3 s = t.lossyScale();
    WorldVolume v;
    v.center = t.position() + r * scale(s, center);
    v.axis[0] = r * Vec3::right();
    v.axis[1] = r * Vec3::up();
    v.axis[2] = r * Vec3::forward();
    v.half = absVec(scale(size, s)) * 0.5f;
    return v;
}

WorldVolume SphereCollider::worldVolume() const {
    const Transform& t = transform();
    Vec3 s = absVec(t.lossyScale());
    WorldVolume v;
    v.sphere = true;
    v.center = t.position() + t.rotation() * scale(t.lossyScale(), center);
    v.radius = std::fabs(radius) * std::max({s.x, s.y, s.z});
    return v;
}

bool Collider::isMoving() const {
    return bodyOf(*this) != nullptr;
}
void Collider::onEnableInternal() {
    gameObject().engine().triggers().add(*this);
}
void Collider::onDisableInternal() {
    gameObject().engine().triggers().remove(*this);
}

void Rigidbody::onEnableInternal() {
    attached_ = true;
    resortColliders();
}

void Rigidbody::onDisableInternal() {
    attached_ = false;
    resortColliders();
}

void Rigidbody::resortColliders() {
    TriggerWorld& world = gameObject().engine().triggers();
    auto visit = [&](auto& self, GameObject& o) -> void {
        for (auto& c : o.components())
            if (auto* col = dynamic_cast<Collider*>(c.get())) world.markMoved(*col);
        for (GameObject* k : o.transform().children())
            self(self, *k);
    };
    visit(visit, gameObject());
}

// ---------------------------------------------------------------- the world

namespace {

enum class State : uint8_t { Free, Pending, Indexed, Big, Moving };
enum class Event : uint8_t { Enter, Stay, Exit };

struct Entry {
    Collider* collider = nullptr;
    GameObject* object = nullptr;
    uint64_t serial = 0;    // registration number, never reused; 0 for a free slot
    uint64_t bodyId = 0;    // object id of the moving body it belongs to; 0 when static
    int64_t addedFrame = 0; // takes part in passes of later frames
    WorldVolume volume;
    Aabb box;
    int32_t x0 = 0, z0 = 0, x1 = -1, z1 = -1; // grid cells it is listed in (Indexed)
    uint32_t stamp = 0;                       // last query that looked at it
    uint32_t listPos = 0;                     // place in the moving, pending or big list
    State state = State::Free;
};

// A pair of registrations, the lower serial first.
struct Pair {
    uint64_t a, b;
    uint32_t sa, sb;
    bool operator<(const Pair& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool operator==(const Pair& o) const { return a == o.a && b == o.b; }
};

struct PendingEvent {
    Event kind;
    Pair pair;
    bool bFirst; // deliver to b's object first (b is the static zone)
};

// Zones whose ground footprint covers more cells than this are kept in a plain list.
constexpr int64_t kMaxCellsPerZone = 1024;

int32_t cellOf(float v) {
    double c = std::floor(static_cast<double>(v) / TriggerWorld::kCellSize);
    if (!(c == c)) return 0; // NaN: never overlaps anything anyway
    constexpr double lim = 1 << 30;
    return static_cast<int32_t>(std::clamp(c, -lim, lim));
}

uint64_t cellKey(int32_t x, int32_t z) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(z);
}

} // namespace

struct TriggerWorld::Impl {
    Engine* engine = nullptr;
    std::vector<Entry> entries;
    std::vector<uint32_t> freeSlots;
    std::vector<uint32_t> moving, pending, big;
    std::unordered_map<uint64_t, std::vector<uint32_t>> grid;
    size_t staticCount = 0;
    uint64_t nextSerial = 1;
    uint32_t stamp = 0;
    size_t auditCursor = 0;
    bool inStep = false;

    std::vector<Pair> pairs; // overlapping after the last pass, sorted
    std::vector<Pair> next;
    std::vector<uint32_t> active;
    std::vector<PendingEvent> events;
    std::vector<Behaviour*> receivers;

    // Live in the world right now. Checked here as well as by registration, so a collider
    // whose object went inactive without the world being told never pairs.
    static bool takesPart(const Entry& e) {
        return !e.object->isDestroyed() && e.object->activeInHierarchy() && e.collider->enabled();
    }

    bool registered(uint32_t slot, uint64_t serial) const {
        return slot < entries.size() && entries[slot].serial == serial;
    }

    std::vector<uint32_t>& listOf(State s) {
        return s == State::Moving ? moving : s == State::Pending ? pending : big;
    }

    void pushList(uint32_t slot, State s) {
        auto& l = listOf(s);
        entries[slot].state = s;
        entries[slot].listPos = static_cast<uint32_t>(l.size());
        l.push_back(slot);
    }

    void gridInsert(uint32_t slot) {
        Entry& e = entries[slot];
        for (int32_t x = e.x0; x <= e.x1; ++x)
            for (int32_t z = e.z0; z <= e.z1; ++z)
                grid[cellKey(x, z)].push_back(slot);
    }

    void gridErase(uint32_t slot) {
        const Entry& e = entries[slot];
        for (int32_t x = e.x0; x <= e.x1; ++x)
            for (int32_t z = e.z0; z <= e.z1; ++z) {
                auto it = grid.find(cellKey(x, z));
                if (it == grid.end()) continue;
                auto& v = it->second;
                auto f = std::find(v.begin(), v.end(), slot);
                if (f != v.end()) {
                    *f = v.back();
                    v.pop_back();
                }
                if (v.empty()) grid.erase(it);
            }
    }

    // Takes a slot out of whatever list or grid cells hold it.
    void unlist(uint32_t slot) {
        Entry& e = entries[slot];
        if (e.state == State::Indexed) {
            gridErase(slot);
        } else if (e.state != State::Free) {
            auto& l = listOf(e.state);
            uint32_t last = l.back();
            l[e.listPos] = last;
            entries[last].listPos = e.listPos;
            l.pop_back();
        }
        if (e.state != State::Free && e.state != State::Moving) --staticCount;
        e.state = State::Free;
    }

    // Puts a registered slot where it belongs now: moving list, or pending (indexed at the next pass).
    void classify(uint32_t slot) {
        Entry& e = entries[slot];
        GameObject* body = bodyOf(*e.collider);
        e.bodyId = body ? body->id() : 0;
        if (body) {
            pushList(slot, State::Moving);
        } else {
            pushList(slot, State::Pending);
            ++staticCount;
        }
    }

    // Files a pending static zone under the grid cells its bounds cover.
    void index(uint32_t slot) {
        Entry& e = entries[slot];
        e.volume = e.collider->worldVolume();
        e.box = e.volume.bounds();
        e.x0 = cellOf(e.box.min.x);
        e.x1 = cellOf(e.box.max.x);
        e.z0 = cellOf(e.box.min.z);
        e.z1 = cellOf(e.box.max.z);
        if (e.x1 < e.x0) std::swap(e.x0, e.x1);
        if (e.z1 < e.z0) std::swap(e.z0, e.z1);
        int64_t cells = (int64_t(e.x1) - e.x0 + 1) * (int64_t(e.z1) - e.z0 + 1);
        if (cells > kMaxCellsPerZone) {
            pushList(slot, State::Big);
        } else {
            e.state = State::Indexed;
            gridInsert(slot);
        }
    }

    void indexPending(int64_t frame) {
        for (size_t i = 0; i < pending.size();) {
            uint32_t slot = pending[i];
            if (entries[slot].addedFrame >= frame) {
                ++i;
                continue;
            }
            unlist(slot); // moves the last pending slot into place i
            ++staticCount;
            index(slot);
        }
    }

    // Re-checks a few static zones against their transforms (zones moved without markMoved).
    void audit() {
        if (staticCount == 0 || entries.empty()) return;
        int checked = 0;
        for (size_t visited = 0; visited < entries.size() && checked < kAuditPerStep; ++visited) {
            auditCursor = (auditCursor + 1) % entries.size();
            uint32_t slot = static_cast<uint32_t>(auditCursor);
            Entry& e = entries[slot];
            if (e.state != State::Indexed && e.state != State::Big) continue;
            ++checked;
            if (e.object->isDestroyed()) continue;
            if (e.collider->worldVolume() == e.volume) continue;
            unlist(slot);
            ++staticCount;
            index(slot);
        }
    }

    void addPair(uint32_t s1, uint32_t s2) {
        uint64_t a = entries[s1].serial, b = entries[s2].serial;
        if (a < b)
            next.push_back({a, b, s1, s2});
        else
            next.push_back({b, a, s2, s1});
    }

    void testAgainst(uint32_t m, uint32_t s) {
        Entry& e = entries[s];
        if (e.stamp == stamp) return;
        e.stamp = stamp;
        const Entry& me = entries[m];
        if (!me.box.overlaps(e.box) || !takesPart(e)) return;
        if (volumesOverlap(me.volume, e.volume)) addPair(m, s);
    }

    void detect(int64_t frame) {
        next.clear();
        active.clear();
        for (uint32_t slot : moving) {
            Entry& e = entries[slot];
            if (e.addedFrame >= frame || !takesPart(e)) continue;
            e.volume = e.collider->worldVolume();
            e.box = e.volume.bounds();
            active.push_back(slot);
        }
        for (uint32_t m : active) {
            if (++stamp == 0) {
                for (auto& e : entries)
                    e.stamp = 0;
                stamp = 1;
            }
            const Aabb& box = entries[m].box;
            int32_t x0 = cellOf(box.min.x), x1 = cellOf(box.max.x);
            int32_t z0 = cellOf(box.min.z), z1 = cellOf(box.max.z);
            if ((int64_t(x1) - x0 + 1) * (int64_t(z1) - z0 + 1) <= kMaxCellsPerZone) {
                for (int32_t x = x0; x <= x1; ++x)
                    for (int32_t z = z0; z <= z1; ++z) {
                        auto it = grid.find(cellKey(x, z));
                        if (it == grid.end()) continue;
                        for (uint32_t s : it->second)
                            testAgainst(m, s);
                    }
            } else {
                // A huge moving volume: cheaper to look at every indexed zone.
                for (uint32_t s = 0; s < entries.size(); ++s)
                    if (entries[s].state == State::Indexed) testAgainst(m, s);
            }
            for (uint32_t s : big)
                testAgainst(m, s);
        }
        for (size_t i = 0; i < active.size(); ++i)
            for (size_t j = i + 1; j < active.size(); ++j) {
                const Entry& p = entries[active[i]];
                const Entry& q = entries[active[j]];
                if (p.bodyId == q.bodyId || !p.box.overlaps(q.box)) continue;
                if (volumesOverlap(p.volume, q.volume)) addPair(active[i], active[j]);
            }
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
    }

    bool bIsZone(const Pair& p) const {
        return entries[p.sb].state != State::Moving && entries[p.sa].state == State::Moving;
    }

    // Compares this pass's overlaps with the last one's and lists the events in pair order.
    void diff() {
        events.clear();
        size_t i = 0, j = 0;
        while (i < pairs.size() || j < next.size()) {
            if (j == next.size() || (i < pairs.size() && pairs[i] < next[j])) {
                const Pair& p = pairs[i++];
                // Ended. A side that was destroyed meanwhile, or a pair left without a moving
                // body, ends silently.
                if (!registered(p.sa, p.a) || !registered(p.sb, p.b)) continue;
                if (!takesPart(entries[p.sa]) || !takesPart(entries[p.sb])) continue;
                if (entries[p.sa].state != State::Moving && entries[p.sb].state != State::Moving) continue;
                events.push_back({Event::Exit, p, bIsZone(p)});
            } else if (i == pairs.size() || next[j] < pairs[i]) {
                events.push_back({Event::Enter, next[j], bIsZone(next[j])});
                ++j;
            } else {
                events.push_back({Event::Stay, next[j], bIsZone(next[j])});
                ++i;
                ++j;
            }
        }
        pairs.swap(next);
    }

    bool stillValid(const Pair& p) const {
        return registered(p.sa, p.a) && registered(p.sb, p.b) && takesPart(entries[p.sa]) &&
               takesPart(entries[p.sb]);
    }

    // Whether a component is a behaviour, remembered per concrete type (cheaper than a
    // dynamic_cast for every component of every object in every event).
    std::vector<std::pair<const std::type_info*, bool>> behaviourTypes;
    bool isBehaviour(const Component& c) {
        const std::type_info* t = &typeid(c);
        for (auto& [type, yes] : behaviourTypes)
            if (type == t) return yes;
        bool yes = dynamic_cast<const Behaviour*>(&c) != nullptr;
        behaviourTypes.emplace_back(t, yes);
        return yes;
    }

    // Calls every behaviour on one side's object about the collider on the other side.
    // Returns false once the pair is no longer valid.
    bool deliver(Event kind, const Pair& p, bool selfIsB) {
        if (!stillValid(p)) return false;
        GameObject* obj = entries[selfIsB ? p.sb : p.sa].object;
        // A snapshot: callbacks may add or destroy components of this object, so each
        // behaviour is looked up again before it is called.
        receivers.clear();
        for (auto& c : obj->components())
            if (isBehaviour(*c)) receivers.push_back(static_cast<Behaviour*>(c.get()));
        for (Behaviour* b : receivers) {
            if (!stillValid(p)) return false;
            const auto& comps = obj->components();
            if (std::none_of(comps.begin(), comps.end(), [b](const auto& u) { return u.get() == b; }))
                continue;
            Collider& other = *entries[selfIsB ? p.sa : p.sb].collider;
            switch (kind) {
            case Event::Enter:
                b->OnTriggerEnter(other);
                break;
            case Event::Stay:
                b->OnTriggerStay(other);
                break;
            case Event::Exit:
                b->OnTriggerExit(other);
                break;
            }
        }
        return true;
    }

    // Callbacks may change the world freely; only step() writes the event list, and it is
    // never re-entered.
    void dispatch() {
        for (const PendingEvent& ev : events)
            if (deliver(ev.kind, ev.pair, ev.bFirst)) deliver(ev.kind, ev.pair, !ev.bFirst);
        events.clear();
    }
};

TriggerWorld::TriggerWorld() : impl_(std::make_unique<Impl>()) {}
TriggerWorld::~TriggerWorld() = default;

void TriggerWorld::add(Collider& c) {
    Impl& w = *impl_;
    int32_t cur = c.slot_.index;
    if (cur >= 0 && static_cast<size_t>(cur) < w.entries.size() && w.entries[cur].collider == &c &&
        w.entries[cur].serial != 0)
        return;
    w.engine = &c.gameObject().engine();
    uint32_t slot;
    if (!w.freeSlots.empty()) {
        slot = w.freeSlots.back();
        w.freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(w.entries.size());
        w.entries.emplace_back();
    }
    Entry& e = w.entries[slot];
    e = Entry{};
    e.collider = &c;
    e.object = &c.gameObject();
    e.serial = w.nextSerial++;
    e.addedFrame = w.engine->frameCount();
    c.slot_.index = static_cast<int32_t>(slot);
    w.classify(slot);
}

void TriggerWorld::remove(Collider& c) {
    Impl& w = *impl_;
    int32_t cur = c.slot_.index;
    if (cur < 0 || static_cast<size_t>(cur) >= w.entries.size() || w.entries[cur].collider != &c) return;
    uint32_t slot = static_cast<uint32_t>(cur);
    uint64_t serial = w.entries[slot].serial;
    std::erase_if(w.pairs, [serial](const Pair& p) { return p.a == serial || p.b == serial; });
    w.unlist(slot);
    Entry& e = w.entries[slot];
    e.collider = nullptr;
    e.object = nullptr;
    e.serial = 0;
    w.freeSlots.push_back(slot);
    c.slot_.index = -1;
}

void TriggerWorld::markMoved(Collider& c) {
    Impl& w = *impl_;
    int32_t cur = c.slot_.index;
    if (cur < 0 || static_cast<size_t>(cur) >= w.entries.size() || w.entries[cur].collider != &c) return;
    w.unlist(static_cast<uint32_t>(cur));
    w.classify(static_cast<uint32_t>(cur));
}

void TriggerWorld::step() {
    Impl& w = *impl_;
    if (w.inStep || !w.engine) return;
    w.inStep = true;
    int64_t frame = w.engine->frameCount();
    w.indexPending(frame);
    w.audit();
    w.detect(frame);
    w.diff();
    w.dispatch();
    w.inStep = false;
}

size_t TriggerWorld::staticCount() const {
    return impl_->staticCount;
}
size_t TriggerWorld::movingCount() const {
    return impl_->moving.size();
}
size_t TriggerWorld::overlapCount() const {
    return impl_->pairs.size();
}

} // namespace lp
