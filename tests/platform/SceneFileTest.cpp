/*
 * Loads JSON scenes and prefabs through SceneFiles and Engine, then compares the resulting
 * objects, the order in which they woke and the exact error texts. A probe component copies its
 * references when it wakes and adds its path to a process-wide list, so a test can tell a
 * reference set before Awake from one filled in later. The fixture registers the probe with the
 * Registry before a test loads anything, empties that list and quiets the log. Loads that should
 * succeed mostly read the fixture folders, while failing ones write small files to a temporary
 * content root.
 */
#include "platform/SceneFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <unistd.h>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/Triggers.h"

namespace lp {
namespace {

namespace fs = std::filesystem;

// The tests use the "content" and "validate" folders below this path as content roots.
const fs::path kFixtures = fs::path(LP_TEST_FIXTURES) / "scenes" / "scenefile";

// Shared by every engine in the process, so a test that loads more than once clears it before the
// load whose wakes it wants to check. The order of the entries is the order of waking.
std::vector<std::string>& awoken() {
    static std::vector<std::string> names;
    return names;
}

// Climbs from the object to its root, putting each parent's name in front: Knob under Lever under
// HUD gives "HUD/Lever/Knob". This is the form findPath takes, so a recorded path can be used to
// look the object up again. The object must not be null.
std::string pathOf(const GameObject* o) {
    std::string p = o->name();
    for (const Transform* t = o->transform().parent(); t; t = t->parent())
        p = t->gameObject().name() + "/" + p;
    return p;
}

// Records what its references held when it woke.
class SceneFileProbe : public ComponentOf<SceneFileProbe, Behaviour> {
  public:
    // The fields down to collider are filled from JSON by the names given in registerProbe; the
    // ones after it are written only by Awake.
    std::string label;
    float maxSpeed = 0;
    int count = 0;
    bool warnOnAwake = false;
    // Written in JSON as an object path such as "HUD/Lever" and turned into a pointer by the
    // loader.
    GameObject* target = nullptr;
    GameObject* other = nullptr;
    std::vector<GameObject*> list;
    // Also written as an object path, but it ends up pointing at the BoxCollider on that object.
    BoxCollider* collider = nullptr;

    bool awake = false;
    // A reference resolved too late would leave null here while the live field holds the object,
    // which is the difference the tests look for.
    GameObject* targetAtAwake = nullptr;
    GameObject* otherAtAwake = nullptr;
    std::vector<GameObject*> listAtAwake;

    void Awake() override {
        awake = true;
        targetAtAwake = target;
        otherAtAwake = other;
        listAtAwake = list;
        // The path is built at the moment of waking, so it also shows whether the object already
        // had its parent by then.
        awoken().push_back(pathOf(&gameObject()));
        // Gives a fixture scene a way to cause a warning while it wakes; the validate test expects
        // to see this text.
        if (warnOnAwake) log::warn("probe '" + gameObject().name() + "' says hello");
    }
};

// Runs before every test, but the registration outlasts a single test, so the flag lets only the
// first call through.
void registerProbe() {
    static bool done = false;
    if (done) return;
    done = true;
    // These strings are the JSON keys, and they reappear in error paths such as
    // /objects/1/components/0/maxSpeed. Renaming one means changing the scene texts and the
    // expected errors with it.
    Registry::add<SceneFileProbe>("SceneFileProbe")
        .field("label", &SceneFileProbe::label)
        .field("maxSpeed", &SceneFileProbe::maxSpeed)
        .field("count", &SceneFileProbe::count)
        .field("warnOnAwake", &SceneFileProbe::warnOnAwake)
        .field("target", &SceneFileProbe::target)
        .field("other", &SceneFileProbe::other)
        .field("list", &SceneFileProbe::list)
        .field("collider", &SceneFileProbe::collider);
}

// A content root in a temporary folder, removed afterwards.
class TempRoot {
  public:
    // The process id keeps test processes running at the same time apart, and the counter
    // separates several roots within one process.
    TempRoot() {
        static std::atomic<int> n{0};
        dir_ = fs::temp_directory_path() /
               ("lp_scenefile_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        // A past process with the same id may have left a folder of this name behind.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~TempRoot() {
        // The overload taking an error code does not throw on a failed delete; an exception
        // leaving a destructor would end the whole test run.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void write(const std::string& rel, const std::string& text) const {
        // Lets callers name files in subfolders, such as "scenes/t.json", without making the
        // folders first.
        fs::create_directories((dir_ / rel).parent_path());
        // Binary mode keeps line ends as written. The temporary stream closes at the end of the
        // statement, so the text is on disk before a load reads it.
        std::ofstream(dir_ / rel, std::ios::binary) << text;
    }
    const fs::path& dir() const { return dir_; }

  private:
    fs::path dir_;
};

class SceneFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Has to come before any load, since a scene naming an unregistered component type is
        // rejected.
        registerProbe();
        awoken().clear();
        log::setQuiet(true);
    }
    void TearDown() override { log::setQuiet(false); }

    // Searches whichever scene is current at the time of the call, so after a failed load it still
    // looks in the scene that was there before.
    static GameObject* at(Engine& e, const std::string& path) {
        return SceneFiles::findPath(*e.currentScene(), path);
    }
    // A path that finds nothing gives null instead of a call on a null object. Tests that are not
    // sure of the object assert on the result before using it.
    static SceneFileProbe* probe(Engine& e, const std::string& path) {
        GameObject* o = at(e, path);
        return o ? o->getComponent<SceneFileProbe>() : nullptr;
    }
};

// Compares each component within 0.0001, which leaves room for rounding in values computed from a
// rotation. All three are checked even if the first one differs.
void expectVec(Vec3 got, Vec3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

// ---------------------------------------------------------------- prefabs and references

TEST_F(SceneFileTest, PrefabsAndReferencesAreResolvedBeforeAwake) {
    Engine e;
    SceneFiles::addSource(e, {kFixtures / "content"});
    // Has to exist before the load, so that warnings given while loading and waking are caught.
    log::Capture cap;
    std::string err;
    ASSERT_TRUE(e.loadSceneNow("drive", &err)) << err;
    EXPECT_TRUE(cap.warnings().empty());
    EXPECT_EQ(e.sceneName(), "drive");

    std::vector<std::string> roots;
    for (GameObject* r : e.currentScene()->roots())
        roots.push_back(r->name());
    // The order counts here, and HUD2 is listed although it is inactive.
    EXPECT_EQ(roots, (std::vector<std::string>{"AllScripts", "HUD", "HUD2", "Train"}));

    // Scene-level references, written before the objects they name exist.
    SceneFileProbe* main = probe(e, "AllScripts");
    // Stops the test here, because the lines below dereference the pointer.
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->label, "main");
    EXPECT_FLOAT_EQ(main->maxSpeed, 12.5f);
    EXPECT_EQ(main->count, 3);
    EXPECT_EQ(main->target, at(e, "HUD/Lever"));
    EXPECT_EQ(main->other, at(e, "HUD2/Lever/Knob")); // inactive objects are found too
    // Order matters in this comparison too: Train comes before HUD in the list although HUD is the
    // earlier root.
    EXPECT_EQ(main->list, (std::vector<GameObject*>{at(e, "Train"), at(e, "HUD"), at(e, "Train/Cab")}));
    EXPECT_EQ(main->collider, at(e, "Train/Cab")->getComponent<BoxCollider>());
    EXPECT_EQ(at(e, "AllScripts")->tag, "Scripts");

    // Inside each prefab instance, its own objects; the nested prefab's "Lever" is its own root.
    for (std::string hud : {"HUD", "HUD2"}) {
        SCOPED_TRACE(hud);
        SceneFileProbe* panel = probe(e, hud + "/Panel");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->target, at(e, hud + "/Lever"));
        EXPECT_EQ(panel->other, at(e, hud + "/Lever/Knob"));
        // AllScripts lies outside the instance, so a path written in a prefab can reach the
        // surrounding scene as well as the prefab's own objects.
        EXPECT_EQ(panel->list, std::vector<GameObject*>{at(e, "AllScripts")});
        EXPECT_EQ(probe(e, hud + "/Lever/Knob")->target, at(e, hud + "/Lever"));
        EXPECT_EQ(at(e, hud)->tag, "Hud");
        expectVec(at(e, hud + "/Lever")->transform().localPosition(), {0, -1, 0});
    }
    // Would fail if the second instance kept the pointers resolved for the first.
    EXPECT_NE(probe(e, "HUD/Panel")->target, probe(e, "HUD2/Panel")->target);

    // Every woken probe saw its references already set; the inactive instance did not wake.
    EXPECT_EQ(awoken(), (std::vector<std::string>{"AllScripts", "HUD/Panel", "HUD/Lever/Knob"}));
    // Each recorded path leads back to its probe, whose copies from Awake are then held against
    // the final values.
    for (const std::string& p : awoken()) {
        SceneFileProbe* pr = probe(e, p);
        EXPECT_EQ(pr->targetAtAwake, pr->target) << p;
        EXPECT_EQ(pr->otherAtAwake, pr->other) << p;
        EXPECT_EQ(pr->listAtAwake, pr->list) << p;
    }
    EXPECT_FALSE(probe(e, "HUD2/Panel")->awake);

    BoxCollider* cab = at(e, "Train/Cab")->getComponent<BoxCollider>();
    // This is the collider that AllScripts refers to above, so being disabled does not stop a
    // component from being found.
    EXPECT_FALSE(cab->enabled());
    expectVec(cab->size, {2, 3, 4});
}

// Both instances come from one prefab and override different keys, so each shows the prefab's
// value where the other shows its own. The position is {5, 5, 5} where HUD2 leaves it alone and
// {1, 2, 3} where HUD replaces it.
TEST_F(SceneFileTest, InstanceOverridesPrefabValues) {
    Engine e;
    SceneFiles::addSource(e, {kFixtures / "content"});
    std::string err;
    ASSERT_TRUE(e.loadSceneNow("drive", &err)) << err;

    GameObject* hud = at(e, "HUD");
    GameObject* hud2 = at(e, "HUD2");
    // Both pointers are used without further checks from here on.
    ASSERT_TRUE(hud && hud2);
    // Overridden position; prefab's own rotation and scale.
    expectVec(hud->transform().localPosition(), {1, 2, 3});
    expectVec(hud->transform().localScale(), {1, 1, 1});
    EXPECT_TRUE(hud->activeSelf());
    // Prefab's position; overridden active flag, rotation and scale.
    expectVec(hud2->transform().localPosition(), {5, 5, 5});
    expectVec(hud2->transform().localScale(), {2, 2, 2});
    // Checks the rotation by the direction it produces, whatever form it is stored in.
    expectVec(hud2->transform().forward(), {1, 0, 0});
    EXPECT_FALSE(hud2->activeSelf());

    // Added component on the instance root, added child after the prefab's children.
    ASSERT_EQ(hud->components().size(), 0u);
    // The single component is the added one, which is why the lookup below can be used without a
    // null check.
    ASSERT_EQ(hud2->components().size(), 1u);
    auto* added = hud2->getComponent<SceneFileProbe>();
    EXPECT_EQ(added->label, "added");
    // The path comes from the scene, not the prefab, and reaches a root outside the instance.
    EXPECT_EQ(added->target, at(e, "Train"));
    std::vector<std::string> kids;
    for (GameObject* k : hud2->transform().children())
        kids.push_back(k->name());
    EXPECT_EQ(kids, (std::vector<std::string>{"Panel", "Lever", "Extra"}));
    // The child added to HUD2 must not turn up in the other instance, which keeps just the
    // prefab's two.
    EXPECT_EQ(hud->transform().childCount(), 2);
    // An added child can refer to objects the prefab created, and gets the Panel of its own
    // instance, not the one under HUD.
    EXPECT_EQ(probe(e, "HUD2/Extra")->target, at(e, "HUD2/Panel"));
}

// Calls SceneFiles directly, so no source is registered and the file is named relative to the
// content root. Waking must still be held back until all references are set, with the same order
// as a normal scene load.
TEST_F(SceneFileTest, LiveLoadAndRunTimePrefabWakeWithReferencesSet) {
    Engine e;
    std::string err;
    // No scene is being built: the objects go live into the current scene.
    ASSERT_TRUE(SceneFiles::loadFile(e, kFixtures / "content", "scenes/drive.json", err)) << err;
    EXPECT_EQ(awoken(), (std::vector<std::string>{"AllScripts", "HUD/Panel", "HUD/Lever/Knob"}));
    // Reads the copy taken in Awake, because the live field would look right even if it had been
    // set afterwards.
    EXPECT_EQ(probe(e, "AllScripts")->targetAtAwake, at(e, "HUD/Lever"));
    EXPECT_EQ(probe(e, "HUD/Panel")->targetAtAwake, at(e, "HUD/Lever"));

    // Leaves only the wakes caused by the prefab in the list checked below.
    awoken().clear();
    GameObject* train = at(e, "Train");
    GameObject* hud = SceneFiles::instantiatePrefab(e, kFixtures / "content", "prefabs/hud.json", train);
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->transform().parent(), &train->transform());
    // The "Train/" in front proves that the new instance was attached to its parent before its
    // probes woke.
    EXPECT_EQ(awoken(), (std::vector<std::string>{"Train/HUD/Panel", "Train/HUD/Lever/Knob"}));
    SceneFileProbe* panel = at(e, "Train/HUD/Panel")->getComponent<SceneFileProbe>();
    // The scene already holds another HUD at the root, so this also checks that the reference
    // stays within the new instance.
    EXPECT_EQ(panel->targetAtAwake, at(e, "Train/HUD/Lever"));
    EXPECT_EQ(panel->listAtAwake, std::vector<GameObject*>{at(e, "AllScripts")});
}

// Covers three outcomes: a scene present only in the second root, one that is broken in the first
// root, and one in neither.
TEST_F(SceneFileTest, SourceTriesRootsInOrderAndSkipsMissingFiles) {
    TempRoot first, second;
    first.write("scenes/other.json", R"({"objects": [{"name": "FromFirst"}]})");
    second.write("scenes/shared.json", R"({"objects": [{"name": "FromSecond"}]})");
    first.write("scenes/broken.json", R"({"objects": 3})");
    // This copy is a valid, empty scene. If the search went on past the broken file, the load
    // would succeed and the check below would fail.
    second.write("scenes/broken.json", R"({"objects": []})");
    Engine e;
    // The order of this list is the order of the search.
    SceneFiles::addSource(e, {first.dir(), second.dir()});
    std::string err;
    ASSERT_TRUE(e.loadSceneNow("shared", &err)) << err;
    EXPECT_NE(at(e, "FromSecond"), nullptr);
    // A broken file stops the search: the next root's copy is not used.
    EXPECT_FALSE(e.loadSceneNow("broken", &err));
    EXPECT_EQ(err, "SCENE: [scenes/broken.json] /objects: expected array, got integer");
    // A failed load leaves the earlier scene current.
    EXPECT_EQ(e.sceneName(), "shared");
    // No file anywhere: the source says nothing and the engine reports the missing scene.
    EXPECT_FALSE(e.loadSceneNow("absent", &err));
    EXPECT_EQ(err, "SCENE: no scene named 'absent'");
}

// ---------------------------------------------------------------- errors

struct ErrorCase {
    // Shown with any failure, to tell which row of the table it belongs to.
    const char* what;
    std::vector<std::pair<std::string, std::string>> files; // scenes/t.json is the scene loaded
    // Compared as a whole with the message from the loader, so any change of wording there has to
    // be made here as well.
    std::string error;
};

// The end of the message for a misspelt object key; it lists the accepted keys and has to match
// the loader's text exactly.
const char* const kObjectKeys = "unknown key (an object has name, active, tag, position, rotation, scale, "
                                "components, children, or prefab)";

const std::vector<ErrorCase> kErrorCases = {
    {"top level is not an object",
     {{"scenes/t.json", "[]"}},
     "SCENE: [scenes/t.json] expected a JSON object at the top, got array"},
    {"objects is not an array",
     {{"scenes/t.json", R"({"objects": {}})"}},
     "SCENE: [scenes/t.json] /objects: expected array, got object"},
    {"object without a name",
     {{"scenes/t.json", R"({"objects": [{"name": "A"}, {"active": true}]})"}},
     "SCENE: [scenes/t.json] /objects/1/name: missing (expected string)"},
    {"misspelt object key",
     {{"scenes/t.json", R"({"objects": [{"name": "A", "postion": [0, 0, 0]}]})"}},
     std::string("SCENE: [scenes/t.json] /objects/0/postion: ") + kObjectKeys},
    {"bad child position",
     {{"scenes/t.json",
       R"({"objects": [{"name": "A", "children": [{"name": "B", "position": [0, "1", 0]}]}]})"}},
     "SCENE: [scenes/t.json] /objects/0/children/0/position/1: expected number, got string"},
    {"component entry not an object",
     {{"scenes/t.json", R"({"objects": [{"name": "A", "components": ["X"]}]})"}},
     "SCENE: [scenes/t.json] /objects/0/components/0: expected object, got string"},
    {"wrong field kind",
     {{"scenes/t.json",
       R"({"objects": [{"name": "A"}, {"name": "B", "components": [{"type": "SceneFileProbe", "maxSpeed": "fast"}]}]})"}},
     "SCENE: [scenes/t.json] /objects/1/components/0/maxSpeed: expected number, got string"},
    {"whole number too large for an integer field",
     {{"scenes/t.json",
       R"({"objects": [{"name": "A", "components": [{"type": "SceneFileProbe", "count": 3000000000}]}]})"}},
     "SCENE: [scenes/t.json] /objects/0/components/0/count: expected an integer from -2147483648 to "
     "2147483647, got 3000000000"},
    {"real number too large for an integer field",
     {{"scenes/t.json",
       R"({"objects": [{"name": "A", "components": [{"type": "SceneFileProbe", "count": 1.5e22}]}]})"}},
     "SCENE: [scenes/t.json] /objects/0/components/0/count: expected an integer from -2147483648 to "
     "2147483647, got 1.5e+22"},
    {"wrong kind of array element",
     {{"scenes/t.json",
       R"({"objects": [{"name": "A", "components": [{"type": "SceneFileProbe", "list": ["A", 3]}]}]})"}},
     "SCENE: [scenes/t.json] /objects/0/components/0/list/1: expected object path, got integer"},
    {"enabled is not a boolean",
     {{"scenes/t.json",
       R"({"objects": [{"name": "A", "components": [{"type": "SceneFileProbe", "enabled": 1}]}]})"}},
     "SCENE: [scenes/t.json] /objects/0/components/0/enabled: expected boolean, got integer"},
    {"unknown component type",
     {{"scenes/t.json",
       R"({"objects": [{"name": "A", "components": [{"type": "BoxCollider"}, {"type": "Foo"}]}]})"}},
     "SCENE: [scenes/t.json] /objects/0/components/1/type: unknown component type \"Foo\""},
    {"type that cannot be made",
     {{"scenes/t.json", R"({"objects": [{"name": "A", "components": [{"type": "Collider"}]}]})"}},
     "SCENE: [scenes/t.json] /objects/0/components/0/type: component type \"Collider\" cannot be created on "
     "its own"},
    {"unknown field",
     {{"scenes/t.json",
       R"({"objects": [{"name": "A", "components": [{"type": "SceneFileProbe", "speed": 3}]}]})"}},
     "SCENE: [scenes/t.json] /objects/0/components/0/speed: unknown field \"speed\" on SceneFileProbe"},
    {"unresolved reference",
     {{"scenes/t.json",
       R"({"objects": [{"name": "A", "components": [{"type": "SceneFileProbe", "target": "Train/Sound"}]},
                       {"name": "Train"}]})"}},
     "SCENE: [scenes/t.json] /objects/0/components/0/target: no object at path \"Train/Sound\""},
    {"unresolved reference inside a prefab",
     {{"scenes/t.json", R"({"objects": [{"prefab": "prefabs/p.json"}]})"},
      {"prefabs/p.json",
       R"({"prefab": true, "object": {"name": "P", "components": [{"type": "SceneFileProbe", "target": "Nope"}]}})"}},
     "SCENE: [prefabs/p.json] /object/components/0/target: no object at path \"Nope\""},
    {"prefab cycle",
     {{"scenes/t.json", R"({"objects": [{"name": "A", "children": [{"prefab": "prefabs/a.json"}]}]})"},
      {"prefabs/a.json",
       R"({"prefab": true, "object": {"name": "A", "children": [{"prefab": "prefabs/b.json"}]}})"},
      {"prefabs/b.json",
       R"({"prefab": true, "object": {"name": "B", "children": [{"prefab": "prefabs/a.json"}]}})"}},
     "SCENE: [prefabs/b.json] /object/children/0/prefab: prefab cycle: prefabs/a.json -> prefabs/b.json -> "
     "prefabs/a.json"},
    {"prefab that is its own base",
     {{"scenes/t.json", R"({"objects": [{"prefab": "prefabs/a.json"}]})"},
      {"prefabs/a.json", R"({"prefab": true, "object": {"prefab": "prefabs/./a.json"}})"}},
     "SCENE: [prefabs/a.json] /object/prefab: prefab cycle: prefabs/a.json -> prefabs/a.json"},
    {"missing prefab file",
     {{"scenes/t.json", R"({"objects": [{"prefab": "prefabs/none.json", "name": "X"}]})"}},
     "SCENE: [scenes/t.json] /objects/0/prefab: no prefab file \"prefabs/none.json\""},
    {"prefab path outside the content root",
     {{"scenes/t.json", R"({"objects": [{"prefab": "../x.json"}]})"}},
     "SCENE: [scenes/t.json] /objects/0/prefab: expected a path inside the content root, got \"../x.json\""},
    {"prefab file without its marker",
     {{"scenes/t.json", R"({"objects": [{"prefab": "prefabs/p.json"}]})"},
      {"prefabs/p.json", R"({"object": {"name": "P"}})"}},
     "SCENE: [prefabs/p.json] /prefab: missing (expected true)"},
    {"JSON syntax error",
     {{"scenes/t.json", "{\"objects\": [\n  {\"name\": \"A\",}\n]}"}},
     "SCENE: [scenes/t.json] line 2, column 16: syntax error while parsing object key - unexpected '}'; "
     "expected "
     "string literal"},
    {"JSON syntax error in a prefab",
     {{"scenes/t.json", R"({"objects": [{"prefab": "prefabs/p.json"}]})"},
      {"prefabs/p.json", "{\"prefab\": true,\n \"object\": {\"name\": tru}}"}},
     "SCENE: [prefabs/p.json] line 2, column 24: syntax error while parsing value - invalid literal; last "
     "read: "
     "'\"name\": tru}'"},
};

TEST_F(SceneFileTest, ErrorsNameFilePathAndWhatWasExpected) {
    for (const ErrorCase& c : kErrorCases) {
        SCOPED_TRACE(c.what);
        // Each row gets its own folder and engine, so files or state from one cannot affect the
        // next.
        TempRoot root;
        for (auto& [rel, text] : c.files)
            root.write(rel, text);
        Engine e;
        SceneFiles::addSource(e, {root.dir()});
        // Written after the source was added, which works because the file is only needed once a
        // load asks for it.
        root.write("scenes/before.json", R"({"objects": [{"name": "Before"}]})");
        // Puts a good scene in place first, so that the checks after the failure can see whether
        // it survived.
        ASSERT_TRUE(e.loadSceneNow("before"));
        awoken().clear();

        std::string err;
        EXPECT_FALSE(e.loadSceneNow("t", &err));
        EXPECT_EQ(err, c.error);
        // The engine keeps the same text that it hands back through the argument.
        EXPECT_EQ(e.lastLoadError(), c.error);
        // The failed scene never became current and nothing in it woke.
        EXPECT_EQ(e.sceneName(), "before");
        EXPECT_NE(at(e, "Before"), nullptr);
        EXPECT_TRUE(awoken().empty());
    }
}

// "Good" comes first and has nothing wrong with it, so a loader that woke objects one by one would
// wake it before reaching the bad reference in "Bad".
TEST_F(SceneFileTest, FailedLiveLoadLeavesNothingAwake) {
    TempRoot root;
    root.write("scenes/t.json", R"({"objects": [
        {"name": "Good", "components": [{"type": "SceneFileProbe"}]},
        {"name": "Bad", "components": [{"type": "SceneFileProbe", "target": "Missing"}]}]})");
    root.write("prefabs/p.json", R"({"prefab": true, "object": {"name": "P",
        "components": [{"type": "SceneFileProbe", "target": "Missing"}]}})");
    Engine e;
    std::string err;
    EXPECT_FALSE(SceneFiles::loadFile(e, root.dir(), "scenes/t.json", err));
    EXPECT_EQ(err, "SCENE: [scenes/t.json] /objects/1/components/0/target: no object at path \"Missing\"");
    {
        // instantiatePrefab takes no error string, so its message is looked for in the log. The
        // inner scope limits the capture to this one call.
        log::Capture cap;
        EXPECT_EQ(SceneFiles::instantiatePrefab(e, root.dir(), "prefabs/p.json"), nullptr);
        EXPECT_TRUE(cap.contains(
            "SCENE: [prefabs/p.json] /object/components/0/target: no object at path \"Missing\""));
    }
    EXPECT_TRUE(awoken().empty());
    // An ordinary search might pass over a leftover object that was merely inactive.
    EXPECT_EQ(e.findIncludingInactive("Good"), nullptr);
    EXPECT_EQ(e.findIncludingInactive("P"), nullptr);
    // Runs one frame of a sixtieth of a second, so that any wake or removal put off until the next
    // step happens before the final checks.
    e.step(1.0f / 60);
    EXPECT_TRUE(e.currentScene()->objects().empty());
    EXPECT_TRUE(awoken().empty());
}

// ---------------------------------------------------------------- validate

TEST_F(SceneFileTest, ValidateReportsBrokenScenesPrefabsAndWarnings) {
    const fs::path root = kFixtures / "validate";
    // Added validators outlast the test. Without this flag, repeating the test in one process
    // would add a second one and "ROUTE: checked" would appear twice.
    static bool added = false;
    if (!added) {
        added = true;
        // The root is captured by value because the function lives on after this test returns.
        // Comparing it with the folder being validated keeps the line out of results for other
        // roots, such as the empty one below.
        SceneFiles::addValidator([root](const fs::path& r, std::vector<std::string>& errors) {
            if (r == root) errors.push_back("ROUTE: checked");
        });
    }
    Engine outer; // validate runs in engines of its own and leaves this one current
    // Problems are expected in a fixed order: scenes, then prefabs, then added validators. The
    // noisy scene gives two entries, and the second comes from its probe's Awake, so validating a
    // scene also wakes its objects.
    EXPECT_EQ(
        SceneFiles::validate(root),
        (std::vector<std::string>{
            "SCENE: [scenes/bad.json] /objects/0/components/0/speed: unknown field \"speed\" on "
            "SceneFileProbe",
            "SCENE: [scenes/noisy.json] /scene: \"loud\" differs from the file name \"noisy\"",
            "SCENE: [scenes/noisy.json] warning: probe 'Noisy' says hello",
            "SCENE: [prefabs/broken.json] /object/components/0/type: unknown component type \"NoSuchType\"",
            "ROUTE: checked",
        }));
    EXPECT_EQ(Engine::current(), &outer);

    // The folder exists but nothing is written to it, so there is no "scenes" folder inside.
    TempRoot empty;
    // A single entry is expected, with the path written using forward slashes on every platform.
    EXPECT_EQ(SceneFiles::validate(empty.dir()),
              std::vector<std::string>{"SCENE: no scenes folder in " + empty.dir().generic_string()});
}

} // namespace
} // namespace lp
