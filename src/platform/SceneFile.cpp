/*
 * Turns JSON scene and prefab documents into game objects and checks a whole content folder for
 * mistakes. Text is read and parsed first, then a Loader walks the document depth first, creating
 * objects and components while it queues references to other objects. Once the whole tree exists
 * the queue is resolved, and after that the top objects receive their active flags, so object
 * references are filled in before that activation. Errors inside the loader travel as a
 * LoadFailure and become an error string in Loader::run. Validation sends each scene and prefab
 * through the same loader in a temporary engine.
 */
#include "platform/SceneFile.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/Registry.h"

namespace lp::SceneFiles {

namespace fs = std::filesystem;

namespace {

// Thrown inside the loader only, and caught at its entry points.
struct LoadFailure {
    // Complete text, with tag, file and JSON path already in it; Loader::run hands it on
    // unchanged.
    std::string message;
};

// For example, file "scenes/a.json", ptr "/objects/0" and what "bad" give "SCENE: [scenes/a.json]
// /objects/0: bad". An empty ptr drops the path part, which suits errors about the whole file.
std::string message(const std::string& tag, const std::string& file, const std::string& ptr,
                    const std::string& what) {
    std::string m = tag + ": [" + file + "] ";
    if (!ptr.empty()) m += ptr + ": ";
    return m + what;
}

// Extends a JSON pointer by an array index: "/objects" and 2 give "/objects/2". Digits need no
// escaping, unlike object keys, which go through jsonPointerToken first.
std::string at(const std::string& ptr, size_t i) {
    return ptr + "/" + std::to_string(i);
}

// A prefab path as written, made relative to the content root; empty if it leaves the root.
std::string normalizedRel(const std::string& written) {
    // Works on the text alone, without touching the disk: "prefabs/x/../a.json" becomes
    // "prefabs/a.json". Equal paths must end up spelled the same, because the result is the key of
    // the prefab cache and is compared in the cycle check.
    fs::path p = fs::path(written).lexically_normal();
    if (written.empty() || p.is_absolute() || p.has_root_name() || p.empty()) return {};
    // In a normalized relative path ".." can remain only at the front, so looking at the first
    // component is enough: "a/../../b" becomes "../b" and is refused.
    auto first = p.begin();
    if (first == p.end() || *first == "..") return {};
    // Forward slashes on every platform keep cache keys and messages the same everywhere.
    return p.generic_string();
}

// Returns false, with out untouched, when the path is not a regular file or cannot be opened. The
// error_code overload keeps a file system error from throwing here.
bool readText(const fs::path& p, std::string& out) {
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) return false;
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// The list is created on first use, so a validator can be added during static initialisation of
// another source file, whatever the order of those files.
std::vector<Validator>& validators() {
    static std::vector<Validator> v;
    return v;
}

// Where references written in a file are looked up first: the root of the prefab instance
// they were written in (null in a scene file).
struct Scope {
    // When null, Loader::resolve goes straight to the absolute lookup.
    GameObject* root = nullptr;
    // Points into the JSON of a PrefabDoc, which the loader keeps until it is destroyed. It is
    // null when the prefab file's object is itself a prefab instance.
    const std::string* writtenName = nullptr; // the root's name as the prefab file gives it
};

// A reference noted while building and resolved afterwards, so a path may name an object that
// comes later in the file. The file pointer is not owned: it refers to the caller's label or a
// PrefabDoc's label, so the label must be passed down by reference and outlive resolve().
struct PendingRef {
    std::string path;
    std::function<void(GameObject*)> assign;
    const std::string* file;
    std::string jsonPath;
    Scope scope;
};

// Kept on the heap by the loader, so that pointers to the label and into the JSON stay valid while
// more prefabs are loaded.
struct PrefabDoc {
    nlohmann::json doc;
    std::string label;
};

// An empty rest means the root itself; otherwise the path is looked up below the root, and null
// means it was not found.
GameObject* findUnder(GameObject* root, const std::string& rest) {
    if (rest.empty()) return root;
    Transform* t = root->transform().find(rest);
    return t ? &t->gameObject() : nullptr;
}

// Holds the state of a single load: the prefab cache, the inclusion stack, the queued references
// and the top objects. Each load makes a fresh Loader, so state left behind by a failure is not
// carried into another one.
class Loader final : public LoadContext {
  public:
    Loader(Engine& e, fs::path root) : e_(e), root_(std::move(root)) {}

    // References that do not resolve are left null instead of failing (a prefab checked on its own).
    bool lenientRefs = false;

    // Called while a field is being read. It copies the file, JSON path and scope that
    // buildComponents set just before the read, so the later lookup and its error message refer to
    // the place where the reference was written.
    void deferObject(const std::string& path, std::function<void(GameObject*)> assign) override {
        refs_.push_back({path, std::move(assign), curFile_, curPath_, curScope_});
    }

    // Runs `build`, resolves the references and, when `activate`, lets the top objects take
    // their active flags (which wakes them when they are live).
    bool run(const std::string& label, const std::function<void()>& build, std::string& error,
             bool activate) {
        error.clear();
        try {
            // Resolving has to wait for the whole build, or references to objects further down the
            // document would fail.
            build();
            resolve();
        } catch (LoadFailure& f) {
            error = std::move(f.message);
        } catch (const std::exception& ex) {
            // Exceptions other than LoadFailure carry no position in the document, so only the
            // label of the load is given.
            error = message("SCENE", label, "", ex.what());
        }
        // An empty string is the sign of success here, so each failure has to carry a text.
        if (!error.empty()) {
            discard();
            return false;
        }
        // Goes through the top objects in the order they were built; those whose stored flag is
        // false stay inactive. Without `activate` they all stay inactive, which is how prefabs are
        // validated.
        if (activate)
            for (auto& [o, active] : tops_)
                if (active) o->setActive(true);
        return true;
    }

    void buildScene(const nlohmann::json& doc, const std::string& file) {
        if (!doc.is_object())
            fail(file, "", "expected a JSON object at the top, got " + detail::jsonKind(doc));
        // Keys are checked before the first object is created. The scene name is checked only for
        // its type here; addSource compares it with the file name.
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            const std::string& k = it.key();
            if (k == "scene") {
                if (!it->is_string()) fail(file, "/scene", detail::expected("string", *it));
            } else if (k != "objects") {
                fail(file, "/" + jsonPointerToken(k),
                     "unknown key (a scene file has \"scene\" and \"objects\")");
            }
        }
        // The key is required, but an empty array is accepted and gives a scene without objects
        // from this file.
        auto objs = doc.find("objects");
        if (objs == doc.end()) fail(file, "/objects", "missing (expected array of objects)");
        if (!objs->is_array()) fail(file, "/objects", detail::expected("array", *objs));
        for (size_t i = 0; i < objs->size(); ++i)
            buildObject((*objs)[i], at("/objects", i), file, nullptr, Scope{}, true, false);
    }

    // Builds a prefab file's object on its own (run-time instances, validation).
    GameObject* buildPrefabRoot(const std::string& rel, GameObject* parent) {
        // Nothing includes this prefab, so a missing file is reported against its own path, with
        // no JSON pointer.
        const PrefabDoc& pd = prefab(rel, rel, "");
        // Must be on the stack before building starts, so that a prefab which includes itself,
        // directly or through others, is recognised.
        stack_.push_back(rel);
        GameObject* o = buildObject(pd.doc["object"], "/object", pd.label, parent, Scope{}, true, true);
        stack_.pop_back();
        return o;
    }

  private:
    [[noreturn]] void fail(const std::string& file, const std::string& ptr, const std::string& what) {
        throw LoadFailure{message("SCENE", file, ptr, what)};
    }

    // An error from a field codec; one starting with '/' continues the path ("/1: expected number").
    void check(std::string err, const std::string& file, std::string path) {
        // An empty string from a codec means the value was read.
        if (err.empty()) return;
        // Moves leading path pieces from the message to the path: "/1: expected number" at
        // "/objects/0/position" is reported as "expected number" at "/objects/0/position/1". The
        // loop handles several nested pieces in a row.
        while (!err.empty() && err[0] == '/') {
            size_t colon = err.find(": ");
            if (colon == std::string::npos) break;
            path += err.substr(0, colon);
            err = err.substr(colon + 2);
        }
        fail(file, path, err);
    }

    // Top objects are held inactive while the load runs, so that nothing wakes before every
    // reference is resolved; their own flag is kept here.
    void setActive(GameObject* o, bool active, bool top) {
        // Comparing with the last entry is enough: an object's common keys are read before the
        // next top object is added, and children are never added. A prefab instance reaches this
        // twice for the same object, first with the prefab's flag and then with its own, and the
        // later one wins.
        if (top && !tops_.empty() && tops_.back().first == o)
            tops_.back().second = active;
        else
            o->setActive(active);
    }

    template <class T>
    void readValue(const nlohmann::json& v, T& out, const std::string& file, const std::string& path) {
        check(FieldCodec<T>::read(v, out, *this), file, path);
    }

    // Name, tag, active flag and transform of an object (or the overrides of an instance).
    void readCommon(const nlohmann::json& j, const std::string& ptr, const std::string& file, GameObject* o,
                    bool top) {
        // Keys that are absent leave the object as it is. That lets the same code set up a new
        // object and apply an instance's overrides on top of its prefab.
        if (auto it = j.find("tag"); it != j.end()) {
            if (!it->is_string()) fail(file, ptr + "/tag", detail::expected("string", *it));
            o->tag = it->get<std::string>();
        }
        if (auto it = j.find("active"); it != j.end()) {
            if (!it->is_boolean()) fail(file, ptr + "/active", detail::expected("boolean", *it));
            setActive(o, it->get<bool>(), top);
        }
        // Position, rotation and scale are relative to the parent object.
        Transform& t = o->transform();
        if (auto it = j.find("position"); it != j.end()) {
            Vec3 p;
            readValue(*it, p, file, ptr + "/position");
            t.setLocalPosition(p);
        }
        if (auto it = j.find("rotation"); it != j.end()) {
            Quat q;
            readValue(*it, q, file, ptr + "/rotation");
            t.setLocalRotation(q);
        }
        if (auto it = j.find("scale"); it != j.end()) {
            Vec3 s;
            readValue(*it, s, file, ptr + "/scale");
            t.setLocalScale(s);
        }
    }

    void readParts(const nlohmann::json& j, const std::string& ptr, const std::string& file, GameObject* o,
                   Scope scope) {
        // On a prefab instance these are additions: each entry makes a new component or child
        // beside those the prefab already gave, and does not change an existing one.
        if (auto it = j.find("components"); it != j.end())
            buildComponents(*it, ptr + "/components", file, o, scope);
        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array()) fail(file, ptr + "/children", detail::expected("array", *it));
            for (size_t i = 0; i < it->size(); ++i)
                buildObject((*it)[i], at(ptr + "/children", i), file, o, scope, false, false);
        }
    }

    // `startsScope`: j is the object of a prefab file, and the object made for it is the root
    // that the file's references are looked up under.
    GameObject* buildObject(const nlohmann::json& j, const std::string& ptr, const std::string& file,
                            GameObject* parent, Scope scope, bool top, bool startsScope) {
        if (!j.is_object()) fail(file, ptr, detail::expected("object", j));
        // An object with a "prefab" key has its own set of allowed keys and needs no name, so it
        // branches off before the checks below.
        if (j.contains("prefab")) return buildInstance(j, ptr, file, parent, scope, top, startsScope);

        static const char* const kKeys[] = {"name",     "active", "tag",        "position",
                                            "rotation", "scale",  "components", "children"};
        // An unknown key fails the load, so a misspelling such as "postion" is reported instead of
        // being silently ignored.
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            if (std::none_of(std::begin(kKeys), std::end(kKeys), [&](const char* n) { return k == n; }))
                fail(file, ptr + "/" + jsonPointerToken(k),
                     "unknown key (an object has name, active, tag, position, rotation, scale, components, "
                     "children, or prefab)");
        }
        auto nameIt = j.find("name");
        if (nameIt == j.end()) fail(file, ptr + "/name", "missing (expected string)");
        if (!nameIt->is_string()) fail(file, ptr + "/name", detail::expected("string", *nameIt));
        // A reference into the document rather than a copy, because a scope may keep its address
        // until the references are resolved.
        const std::string& name = nameIt->get_ref<const std::string&>();

        GameObject* o = e_.createObject(name, parent);
        // Switched off before any component is added. The stored flag starts as true, so an object
        // without an "active" key ends up active.
        if (top) {
            o->setActive(false);
            tops_.push_back({o, true});
        }
        // Has to come before the components and children are read, since they pass this scope on
        // to the references they queue.
        if (startsScope) scope = Scope{o, &name};
        readCommon(j, ptr, file, o, top);
        readParts(j, ptr, file, o, scope);
        return o;
    }

    // Builds the prefab's own object first and then applies the instance's keys over it. Two
    // scopes are in play: references inside the prefab file start at the prefab root, while those
    // written in the instance's components and children use the scope of the including file.
    GameObject* buildInstance(const nlohmann::json& j, const std::string& ptr, const std::string& file,
                              GameObject* parent, Scope scope, bool top, bool startsScope) {
        static const char* const kKeys[] = {"prefab",   "name",  "active",     "tag",     "position",
                                            "rotation", "scale", "components", "children"};
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            if (std::none_of(std::begin(kKeys), std::end(kKeys), [&](const char* n) { return k == n; }))
                fail(file, ptr + "/" + jsonPointerToken(k),
                     "unknown key (a prefab instance may set prefab, name, active, tag, position, rotation, "
                     "scale, components, children)");
        }
        const nlohmann::json& pv = j["prefab"];
        if (!pv.is_string()) fail(file, ptr + "/prefab", detail::expected("prefab file path", pv));
        const std::string& written = pv.get_ref<const std::string&>();
        std::string rel = normalizedRel(written);
        if (rel.empty())
            fail(file, ptr + "/prefab", "expected a path inside the content root, got \"" + written + "\"");
        // Only prefabs still being expanded count, so using one prefab twice side by side is fine.
        // If a.json includes b.json and that includes a.json again, the message reads "prefab
        // cycle: a.json -> b.json -> a.json".
        auto onStack = std::find(stack_.begin(), stack_.end(), rel);
        if (onStack != stack_.end()) {
            std::string chain;
            for (auto s = onStack; s != stack_.end(); ++s)
                chain += *s + " -> ";
            fail(file, ptr + "/prefab", "prefab cycle: " + chain + rel);
        }
        if (auto nameIt = j.find("name"); nameIt != j.end() && !nameIt->is_string())
            fail(file, ptr + "/name", detail::expected("string", *nameIt));

        const PrefabDoc& pd = prefab(rel, file, ptr + "/prefab");
        stack_.push_back(rel);
        // Passing `top` on lets the innermost buildObject register the object once, so this method
        // adds nothing to tops_ itself.
        GameObject* o = buildObject(pd.doc["object"], "/object", pd.label, parent, Scope{}, top, true);
        stack_.pop_back();

        // Renaming happens before references are resolved. Paths in the prefab that begin with its
        // original name still work, because the scope remembers that name as writtenName.
        if (auto nameIt = j.find("name"); nameIt != j.end()) o->setName(nameIt->get<std::string>());
        // Reached when a prefab file's object is itself an instance: references written in the
        // outer prefab file then start at the same object. No written name is kept, so only the
        // object's current name can stand for it in a path.
        if (startsScope) scope = Scope{o, nullptr};
        readCommon(j, ptr, file, o, top);
        readParts(j, ptr, file, o, scope);
        return o;
    }

    // Creates each component by its registered type name, attaches it and fills its fields from
    // the remaining keys. Fields that are not mentioned keep the value the component was created
    // with, unless reading another field changes them.
    void buildComponents(const nlohmann::json& arr, const std::string& ptr, const std::string& file,
                         GameObject* o, Scope scope) {
        if (!arr.is_array()) fail(file, ptr, detail::expected("array", arr));
        for (size_t i = 0; i < arr.size(); ++i) {
            const nlohmann::json& c = arr[i];
            std::string cp = at(ptr, i);
            if (!c.is_object()) fail(file, cp, detail::expected("object", c));
            auto typeIt = c.find("type");
            if (typeIt == c.end()) fail(file, cp + "/type", "missing (expected component type name)");
            if (!typeIt->is_string())
                fail(file, cp + "/type", detail::expected("component type name", *typeIt));
            const std::string& typeName = typeIt->get_ref<const std::string&>();
            const TypeInfo* type = Registry::find(typeName);
            if (!type) fail(file, cp + "/type", "unknown component type \"" + typeName + "\"");
            // A registered type may still give no object, and that is reported separately from an
            // unknown name.
            auto made = type->create();
            if (!made)
                fail(file, cp + "/type", "component type \"" + typeName + "\" cannot be created on its own");
            Component* comp = o->addComponent(std::move(made));
            // nlohmann::json keeps object keys sorted, so fields are read in alphabetical order
            // and not in the order written in the file.
            for (auto it = c.begin(); it != c.end(); ++it) {
                const std::string& k = it.key();
                // "type" and "enabled" are taken before the field lookup, so a component field
                // with either name cannot be set from a file.
                if (k == "type") continue;
                if (k == "enabled") {
                    if (!it->is_boolean()) fail(file, cp + "/enabled", detail::expected("boolean", *it));
                    comp->setEnabled(it->get<bool>());
                    continue;
                }
                const FieldInfo* f = type->findField(k);
                if (!f)
                    fail(file, cp + "/" + jsonPointerToken(k), "unknown field \"" + k + "\" on " + typeName);
                // These three must be set before the read, because deferObject copies them for
                // each reference found in the value.
                curFile_ = &file;
                curPath_ = cp + "/" + jsonPointerToken(k);
                curScope_ = scope;
                check(f->read(*comp, *it, *this), file, curPath_);
            }
        }
    }

    // Loads a prefab file once per load. `file` and `ptr` name the place that includes it.
    const PrefabDoc& prefab(const std::string& rel, const std::string& file, const std::string& ptr) {
        auto found = prefabs_.find(rel);
        if (found != prefabs_.end()) return *found->second;
        // Held by pointer so the returned reference stays good while nested prefabs are added to
        // the cache.
        auto pd = std::make_unique<PrefabDoc>();
        pd->label = rel;
        std::string text;
        // A missing file is blamed on the place that includes it; mistakes in the content further
        // down are blamed on the prefab file itself.
        if (!readText(root_ / rel, text)) fail(file, ptr, "no prefab file \"" + rel + "\"");
        std::string err;
        // The parser's text already names the tag and file, so it is thrown as it is, without
        // going through fail().
        if (!parseJson(text, rel, pd->doc, err)) throw LoadFailure{err};
        const nlohmann::json& d = pd->doc;
        if (!d.is_object()) fail(rel, "", "expected a JSON object at the top, got " + detail::jsonKind(d));
        for (auto it = d.begin(); it != d.end(); ++it)
            if (it.key() != "prefab" && it.key() != "object")
                fail(rel, "/" + jsonPointerToken(it.key()),
                     "unknown key (a prefab file has \"prefab\": true and \"object\")");
        auto flag = d.find("prefab");
        if (flag == d.end()) fail(rel, "/prefab", "missing (expected true)");
        if (!flag->is_boolean() || !flag->get<bool>())
            fail(rel, "/prefab", "expected true, got " + flag->dump());
        auto obj = d.find("object");
        if (obj == d.end()) fail(rel, "/object", "missing (expected object)");
        if (!obj->is_object()) fail(rel, "/object", detail::expected("object", *obj));
        // Enters the cache only after the checks above have passed, so buildObject can rely on
        // "object" being present and being an object.
        return *prefabs_.emplace(rel, std::move(pd)).first->second;
    }

    GameObject* findAbsolute(const std::string& path) {
        // The index of root objects is built at the first absolute lookup. That happens during
        // resolve(), when this load has created all its objects.
        if (!rootsIndexed_) {
            rootsIndexed_ = true;
            // Uses the scene the new objects are in. If the load made no top object, it takes the
            // scene being built, or else the current one.
            Scene* s = tops_.empty() ? (e_.buildingScene() ? e_.buildingScene() : e_.currentScene())
                                     : tops_.front().first->scene();
            if (s)
                for (auto& u : s->objects())
                    if (!u->transform().parent() && !u->isDestroyed()) roots_[u->name()].push_back(u.get());
        }
        // "Room/Door/Handle" splits into head "Room" and rest "Door/Handle"; without a slash the
        // rest is empty and the root itself is meant.
        size_t slash = path.find('/');
        std::string head = path.substr(0, slash);
        std::string rest = slash == std::string::npos ? std::string() : path.substr(slash + 1);
        auto it = roots_.find(head);
        if (it == roots_.end()) return nullptr;
        // A path with a trailing slash, such as "Room/", matches nothing instead of meaning the
        // root.
        if (slash != std::string::npos && rest.empty()) return nullptr;
        // Several roots may share a name. The first one that contains the rest of the path wins,
        // not simply the first with the right name.
        for (GameObject* r : it->second)
            if (GameObject* o = findUnder(r, rest)) return o;
        return nullptr;
    }

    static GameObject* findRelative(const Scope& s, const std::string& path) {
        // The path is first tried below the root, so a child with the same name as the root is
        // preferred to the root itself. The root must not be null; resolve() checks that.
        if (Transform* t = s.root->transform().find(path)) return &t->gameObject();
        // A path may also start with the prefab root's own name ("HUD/Lever" inside the HUD prefab).
        size_t slash = path.find('/');
        std::string head = path.substr(0, slash);
        if (head != s.root->name() && !(s.writtenName && head == *s.writtenName)) return nullptr;
        if (slash == std::string::npos) return s.root;
        std::string rest = path.substr(slash + 1);
        return rest.empty() ? nullptr : findUnder(s.root, rest);
    }

    void resolve() {
        for (auto& r : refs_) {
            GameObject* o = nullptr;
            if (!r.path.empty()) { // "" is written for no object, like null
                if (r.scope.root) o = findRelative(r.scope, r.path);
                // A prefab's reference may also reach outside the prefab, but a match inside it
                // comes first.
                if (!o) o = findAbsolute(r.path);
                if (!o && !lenientRefs) fail(*r.file, r.jsonPath, "no object at path \"" + r.path + "\"");
            }
            // Also called with null, for an empty path or for an unresolved one in lenient mode,
            // so the target is told that there is no object.
            r.assign(o);
        }
        refs_.clear();
    }

    // After a failure nothing may wake: top objects stay inactive; live ones are destroyed.
    void discard() {
        refs_.clear();
        for (auto& [o, active] : tops_) {
            (void)active;
            // Objects in the scene still being built are left there, inactive; only those placed
            // in another scene are destroyed here.
            if (o->scene() != e_.buildingScene()) e_.destroy(o);
        }
        tops_.clear();
    }

    Engine& e_;
    fs::path root_;
    // Each top object with the active flag it is to receive once the load has succeeded.
    std::vector<std::pair<GameObject*, bool>> tops_;
    std::vector<PendingRef> refs_;
    std::vector<std::string> stack_; // prefab files being expanded, outermost first
    // Keyed by normalized path. Scopes and queued references point into these documents, so
    // entries are not removed during a load.
    std::map<std::string, std::unique_ptr<PrefabDoc>> prefabs_;
    std::unordered_map<std::string, std::vector<GameObject*>> roots_;
    bool rootsIndexed_ = false;
    const std::string* curFile_ = nullptr;
    std::string curPath_;
    Scope curScope_;
};

} // namespace

bool parseJson(const std::string& text, const std::string& fileLabel, nlohmann::json& out, std::string& error,
               const std::string& tag) {
    try {
        // A parse error is thrown before the assignment, so `out` keeps its old value on failure.
        out = nlohmann::json::parse(text);
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        const JsonParseError where = describeParseError(text, e);
        error = tag + ": [" + fileLabel + "] " + where.lineColumn() + ": " + where.what;
    } catch (const std::exception& e) {
        error = tag + ": [" + fileLabel + "] " + e.what();
    }
    return false;
}

// The optional `missing` flag separates a file that cannot be read from one with bad JSON; both
// return false with a message.
bool readJsonFile(const fs::path& contentRoot, const std::string& relPath, nlohmann::json& out,
                  std::string& error, bool* missing, const std::string& tag) {
    std::string text;
    if (missing) *missing = false;
    if (!readText(contentRoot / relPath, text)) {
        if (missing) *missing = true;
        error = tag + ": [" + relPath + "] cannot open file";
        return false;
    }
    return parseJson(text, relPath, out, error, tag);
}

bool loadJson(Engine& e, const nlohmann::json& doc, const fs::path& contentRoot, const std::string& fileLabel,
              std::string& error) {
    Loader loader(e, contentRoot);
    return loader.run(
        fileLabel, [&] { loader.buildScene(doc, fileLabel); }, error, true);
}

bool loadFile(Engine& e, const fs::path& contentRoot, const std::string& relPath, std::string& error) {
    nlohmann::json doc;
    if (!readJsonFile(contentRoot, relPath, doc, error)) return false;
    return loadJson(e, doc, contentRoot, relPath, error);
}

void addSource(Engine& e, std::vector<fs::path> contentRoots) {
    // The root folders are moved into the callback, so they live as long as the engine keeps it.
    e.addSceneSource(
        [roots = std::move(contentRoots)](Engine& eng, const std::string& name, std::string& error) {
            error.clear();
            // Names that could lead out of the scenes folder are refused. False with an empty
            // error means no scene was found here, while false with a text means that a file was
            // found but could not be loaded.
            if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." || name == "..")
                return false;
            std::string rel = "scenes/" + name + ".json";
            for (const fs::path& root : roots) {
                nlohmann::json doc;
                bool missing = false;
                if (!readJsonFile(root, rel, doc, error, &missing)) {
                    if (missing) {
                        // Clears the "cannot open" text before trying the next root, so a scene
                        // absent from every root does not look like a broken one.
                        error.clear();
                        continue;
                    }
                    // A file with bad JSON ends the search, so it is not hidden by a file of the
                    // same name in a later root.
                    return false;
                }
                // A different name inside the file only gives a warning; the file name decides
                // which scene is loaded.
                if (doc.is_object())
                    if (auto it = doc.find("scene");
                        it != doc.end() && it->is_string() && it->get<std::string>() != name)
                        log::warn("SCENE: [" + rel + "] /scene: \"" + it->get<std::string>() +
                                  "\" differs from the file name \"" + name + "\"");
                return loadJson(eng, doc, root, rel, error);
            }
            return false;
        });
}

// Returns null and logs the reason on failure. On success the references are resolved and the
// active flag is applied before the object is returned. The prefab cache lasts for one call, so
// each call reads the files again.
GameObject* instantiatePrefab(Engine& e, const fs::path& contentRoot, const std::string& relPath,
                              GameObject* parent) {
    std::string rel = normalizedRel(relPath);
    std::string error;
    if (rel.empty()) {
        error = "SCENE: [" + relPath + "] expected a path inside the content root";
    } else {
        Loader loader(e, contentRoot);
        GameObject* made = nullptr;
        if (loader.run(
                rel, [&] { made = loader.buildPrefabRoot(rel, parent); }, error, true))
            return made;
    }
    log::error(error);
    return nullptr;
}

// Follows the same path rules as the loader's absolute lookup, but walks the scene on each call
// instead of keeping an index, so it sees objects as they are now.
GameObject* findPath(const Scene& scene, const std::string& path) {
    size_t slash = path.find('/');
    std::string head = path.substr(0, slash);
    std::string rest = slash == std::string::npos ? std::string() : path.substr(slash + 1);
    if (path.empty() || (slash != std::string::npos && rest.empty())) return nullptr;
    for (auto& u : scene.objects()) {
        if (u->transform().parent() || u->isDestroyed() || u->name() != head) continue;
        if (GameObject* o = findUnder(u.get(), rest)) return o;
    }
    return nullptr;
}

// Validators run at the end of validate(), in the order they were added.
void addValidator(Validator v) {
    validators().push_back(std::move(v));
}

std::vector<std::string> validate(const fs::path& contentRoot) {
    std::vector<std::string> errors;
    auto jsonFiles = [](const fs::path& dir, bool recursive) {
        std::vector<fs::path> out;
        std::error_code ec;
        // A missing folder gives an empty list. Prefabs are therefore optional, while a missing
        // scenes folder is reported separately below.
        if (!fs::is_directory(dir, ec)) return out;
        auto take = [&](const fs::directory_entry& d) {
            if (d.is_regular_file() && d.path().extension() == ".json") out.push_back(d.path());
        };
        if (recursive)
            for (auto& d : fs::recursive_directory_iterator(dir, ec))
                take(d);
        else
            for (auto& d : fs::directory_iterator(dir, ec))
                take(d);
        // Directory iteration has no fixed order; sorting keeps the report the same from run to
        // run.
        std::sort(out.begin(), out.end());
        return out;
    };
    // Lines logged while loading, except the load error itself (already reported).
    auto collect = [&](const log::Capture& cap, const std::string& label, const std::string& loadError) {
        for (const auto& l : cap.lines()) {
            if (l.level == LogLevel::Info || l.text == loadError) continue;
            // Lines that already begin with "SCENE: [" name their file and are kept as they are.
            // Others get the label, as in "SCENE: [scenes/a.json] warning: text".
            errors.push_back(l.text.rfind("SCENE: [", 0) == 0 ? l.text
                                                              : "SCENE: [" + label + "] warning: " + l.text);
        }
    };

    std::error_code ec;
    if (!fs::is_directory(contentRoot / "scenes", ec)) {
        errors.push_back("SCENE: no scenes folder in " + contentRoot.generic_string());
    } else {
        // Not recursive, because scene names with a slash are refused by addSource; prefabs are
        // named by path and may lie in subfolders.
        for (const fs::path& p : jsonFiles(contentRoot / "scenes", false)) {
            std::string label = "scenes/" + p.filename().generic_string();
            std::string err;
            log::Capture cap;
            {
                // The engine is destroyed at the end of this block while the capture is still
                // running, so lines logged during its teardown are collected too.
                Engine e;
                // Going through the scene source instead of loadJson also covers its check of the
                // scene name against the file name.
                addSource(e, {contentRoot});
                if (!e.loadSceneNow(p.stem().string(), &err)) errors.push_back(err);
            }
            collect(cap, label, err);
        }
    }
    for (const fs::path& p : jsonFiles(contentRoot / "prefabs", true)) {
        std::string rel = p.lexically_relative(contentRoot).generic_string();
        std::string err;
        log::Capture cap;
        {
            Engine e;
            Loader loader(e, contentRoot);
            // A prefab on its own may refer to objects that exist only in the scenes using it, so
            // unresolved paths are accepted here.
            loader.lenientRefs = true;
            if (!loader.run(
                    rel, [&] { loader.buildPrefabRoot(rel, nullptr); }, err, false))
                errors.push_back(err);
        }
        collect(cap, rel, err);
    }
    // Added validators receive the same list and can append their own findings after those of the
    // scenes and prefabs.
    for (auto& v : validators())
        v(contentRoot, errors);
    return errors;
}

} // namespace lp::SceneFiles
