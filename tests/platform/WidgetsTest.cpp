/*
 * Checks how widgets are laid out, how their text and values behave, and how bindings carry an
 * event to a method named by a string. The fixture supplies a fresh engine, and objects are built
 * on it directly or loaded from JSON. Where events matter, a Recorder sits on a scripts object as
 * the binding target, and its lists of calls and values show what fired, in what order and with
 * which argument. Bindings that cannot be carried out are checked through captured log warnings
 * instead. Recorder must be registered before a binding or scene file refers to it by name.
 */
#include "platform/Widgets.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "WidgetTestKit.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SceneFile.h"

namespace lp {
namespace {

using testkit::bindTo;
using testkit::Recorder;
using testkit::widget;

class WidgetsTest : public ::testing::Test {
  protected:
    // Bindings find "hit", "take" and "val" through the registry, and the JSON scene finds the
    // component as "TestRecorder", so registration has to come before the test body.
    void SetUp() override { Recorder::registerType(); }
    Engine engine;
};

TEST_F(WidgetsTest, NestedRectsFollowAnchorsPivotsAndTransforms) {
    // Panel: bottom-left of the canvas, offset (100, 50), 400×200.
    GameObject* panel = widget(engine, "Panel", 100, 50, 400, 200);
    // Child: pinned to the panel's top-right corner, 10 px in.
    GameObject* child = engine.createObject("Child", panel);
    // The panel's top-right corner is (100+400, 50+200) = (500, 250). The offset moves that to
    // (490, 240), and a pivot of (1, 1) puts the child's own top-right corner there, so
    // subtracting 50×20 gives (440, 220).
    auto* rt = child->addComponent<RectTransform>();
    rt->anchor = {1, 1};
    rt->pivot = {1, 1};
    rt->position = {-10, -10};
    rt->size = {50, 20};
    EXPECT_EQ(rt->canvasRect(), (Rect{440, 220, 50, 20}));

    // An object without a RectTransform between them is skipped over.
    GameObject* holder = engine.createObject("Holder", panel);
    GameObject* deep = engine.createObject("Deep", holder);
    auto* drt = deep->addComponent<RectTransform>(); // centred on the panel, 100×100
    // The panel's centre is (300, 150), and half of 100×100 taken off each way gives (250, 100).
    // The parent rectangle comes from Panel although Holder is the direct parent.
    EXPECT_EQ(drt->canvasRect(), (Rect{250, 100, 100, 100}));

    // A widget with no RectTransform above it sits on the 1280×720 canvas.
    auto* top = engine.createObject("Top")->addComponent<RectTransform>();
    top->size = {200, 100};
    // Canvas centre (640, 360) less half of 200×100.
    EXPECT_EQ(top->canvasRect(), (Rect{540, 310, 200, 100}));

    // Scaling the panel's transform scales it about its pivot, and its children's offsets and sizes.
    panel->transform().setLocalScale({2, 2, 1});
    // The pivot is the bottom-left corner, so that corner stays at (100, 50) while the size
    // doubles.
    EXPECT_EQ(panel->getComponent<RectTransform>()->canvasRect(), (Rect{100, 50, 800, 400}));
    // The panel's top-right corner is now (900, 450). The child's offset doubles to -20 and its
    // size to 100×40, giving 900-20-100 = 780 and 450-20-40 = 390.
    EXPECT_EQ(rt->canvasRect(), (Rect{780, 390, 100, 40}));
    // Sliding it through its transform moves it.
    panel->transform().setLocalScale({1, 1, 1});
    panel->transform().setLocalPosition({20, 0, 0});
    EXPECT_EQ(panel->getComponent<RectTransform>()->canvasRect(), (Rect{120, 50, 400, 200}));

    // forEachWidget gives the same rectangles, parents first, and skips inactive subtrees.
    holder->setActive(false);
    // Deep has a RectTransform but drops out of the list because its parent Holder is inactive.
    // Holder itself has no rectangle to report.
    std::vector<std::string> order;
    forEachWidget(engine, [&](GameObject& o, const Rect& r) {
        order.push_back(o.name());
        if (&o == child) {
            EXPECT_EQ(r, rt->canvasRect());
        }
    });
    EXPECT_EQ(order, (std::vector<std::string>{"Panel", "Child", "Top"}));
}

// Tag names match in either case, and a closing tag is dropped even when its opening one was not
// accepted, which is why "<color>x</color>" keeps only its first tag.
TEST_F(WidgetsTest, PlainTextDropsOnlyRichTextTags) {
    struct Case {
        const char* text;
        const char* plain;
    } cases[] = {
        {"<color=#ff0000>Over</color> Speeding", "Over Speeding"},
        {"<b>Signal</b> <i>Missed</i>", "Signal Missed"},
        {"<size=40><color=yellow>1000</color></size> coins", "1000 coins"},
        {"<COLOR=red>Loud</COLOR>", "Loud"},
        {"speed < 60 and > 20", "speed < 60 and > 20"},
        {"<color>x</color>", "<color>x"}, // a colour tag needs a value
        {"<u>under</u>", "<u>under</u>"},
        {"unclosed <b", "unclosed <b"},
    };
    // One label serves all the cases, so plainText() must follow the current text and not an
    // earlier result.
    Label l;
    for (const auto& c : cases) {
        l.text = c.text;
        EXPECT_EQ(l.plainText(), c.plain) << c.text;
    }
}

TEST_F(WidgetsTest, SliderNotifiesOnlyWhenTheValueChanges) {
    GameObject* scripts = engine.createObject("Scripts");
    auto* rec = scripts->addComponent<Recorder>();
    auto* s = engine.createObject("Lever")->addComponent<Slider>();
    s->maxValue = 10;
    s->onValueChanged.push_back(bindTo(scripts, "val"));

    s->setValue(4);
    s->setValue(4);  // unchanged: no event
    s->setValue(25); // clamped to 10
    s->setValue(12); // still 10: no event
    // Moves the value from 10 to 3 silently, so 3 must not appear among the recorded values below.
    s->setValueWithoutNotify(3);
    EXPECT_EQ(s->value(), 3);
    s->wholeNumbers = true;
    s->setValue(6.6f); // rounds to 7
    s->setMaxValue(5); // value pulled down to 5: an event
    s->setMaxValue(8); // value stays 5: none
    // Seven changes or attempts lead to four events, and each event carries the value after
    // clamping and rounding, not the one asked for.
    EXPECT_EQ(rec->values, (std::vector<float>{4, 10, 7, 5}));
    EXPECT_FLOAT_EQ(s->normalizedValue(), 5.0f / 8.0f);

    // A bound argument wins over the slider's value.
    s->onValueChanged = {bindTo(scripts, "take", std::string("lever"))};
    // The value goes from 5 to 1, a real change, so the event fires. "take" receives the bound
    // "lever" and not the number 1.
    s->setValue(1);
    EXPECT_EQ(rec->calls.back(), "take:lever");
}

TEST_F(WidgetsTest, SceneFileWidgetsLoadWithBindingsAndQuietSliderValue) {
    // The slider's value of 7 is written before its maxValue of 10, so a loader that clamped too
    // early would lose it.
    nlohmann::json doc = nlohmann::json::parse(R"({"scene": "t", "objects": [
        {"name": "AllScripts", "components": [{"type": "TestRecorder"}]},
        {"name": "Lever", "components": [
            {"type": "RectTransform", "anchor": [0, 0], "pivot": [0, 0], "position": [10, 20], "size": [300, 40]},
            {"type": "Slider", "value": 7, "maxValue": 10, "minValue": 0,
             "onValueChanged": [{"target": "AllScripts", "method": "val"}]}]},
        {"name": "Horn", "components": [
            {"type": "RectTransform"}, {"type": "Image", "sprite": "horn", "fillAmount": 3, "color": "#ff000080"},
            {"type": "Button", "onClick": [{"target": "AllScripts", "method": "take", "arg": "horn"}]}]},
        {"name": "Speed", "components": [{"type": "Label", "text": "<b>60</b>", "alignment": "left"}]}]})");
    std::string error;
    // An ASSERT, because the lines below dereference the objects that the load creates.
    ASSERT_TRUE(SceneFiles::loadJson(engine, doc, ".", "t.json", error)) << error;
    auto* rec = engine.find("AllScripts")->getComponent<Recorder>();
    auto* slider = engine.find("Lever")->getComponent<Slider>();
    EXPECT_EQ(slider->value(), 7); // read before maxValue or after, it is kept, and quietly
    EXPECT_TRUE(rec->calls.empty());
    EXPECT_EQ(engine.find("Lever")->getComponent<RectTransform>()->canvasRect(), (Rect{10, 20, 300, 40}));
    auto* img = engine.find("Horn")->getComponent<Image>();
    // The file asks for 3, and loading limits it to a full image.
    EXPECT_EQ(img->fillAmount, 1);
    // The last two hex digits of the colour are its alpha: 0x80 is 128, about 0.502 of 255.
    EXPECT_NEAR(img->color.a, 128 / 255.0f, 1e-6);
    engine.find("Horn")->getComponent<Button>()->click();
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"take:horn"}));
    EXPECT_EQ(engine.find("Speed")->getComponent<Label>()->alignment, "left");
}

// A read returns an empty string on success and a message otherwise. The target is only a path at
// that point and becomes an object when the context resolves it.
TEST_F(WidgetsTest, BindingCodecReadsArgumentsAndNamesBadParts) {
    testkit::ImmediateContext ctx;
    ctx.engine = &engine;
    GameObject* target = engine.createObject("AllScripts");
    struct Good {
        const char* json;
        Arg arg;
    } good[] = {
        {R"({"target": "AllScripts", "method": "m"})", Arg{}},
        {R"({"target": "AllScripts", "method": "m", "arg": "horn"})", Arg{std::string("horn")}},
        {R"({"target": "AllScripts", "method": "m", "arg": 3})", Arg{3}},
        {R"({"target": "AllScripts", "method": "m", "arg": 0.5})", Arg{0.5f}},
        {R"({"target": "AllScripts", "method": "m", "arg": true})", Arg{true}},
    };
    for (const auto& g : good) {
        Binding b;
        EXPECT_EQ(FieldCodec<Binding>::read(nlohmann::json::parse(g.json), b, ctx), "") << g.json;
        // The target is assigned here, not by the read, so this must run while b is still in
        // scope.
        ctx.resolve();
        EXPECT_EQ(b.target, target);
        EXPECT_EQ(b.method, "m");
        EXPECT_EQ(b.arg, g.arg) << g.json;
        nlohmann::json back;
        FieldCodec<Binding>::write(b, back);
        // Writing must give back the same JSON, so a binding with no argument must not gain an
        // "arg" key. 0.5 is exact in binary and survives the trip through float.
        EXPECT_EQ(back, nlohmann::json::parse(g.json));
    }
    struct Bad {
        const char* json;
        const char* error;
    } bad[] = {
        {R"("AllScripts")", "expected binding"},
        {R"({"method": "m"})", "expected \"target\""},
        {R"({"target": "AllScripts"})", "expected \"method\""},
        {R"({"target": 4, "method": "m"})", "/target: expected object path, got integer"},
        {R"({"target": "AllScripts", "method": ""})", "/method: expected method name"},
        {R"({"target": "AllScripts", "method": "m", "arg": [1]})",
         "/arg: expected string, number or boolean, got array"},
        {R"({"target": "AllScripts", "method": "m", "args": 1})", "/args: unknown key"},
    };
    for (const auto& b : bad) {
        Binding out;
        std::string e = FieldCodec<Binding>::read(nlohmann::json::parse(b.json), out, ctx);
        // Looks for the text anywhere in the message. Where one key is at fault, the expected text
        // starts with its path, such as "/target".
        EXPECT_NE(e.find(b.error), std::string::npos) << b.json << " -> " << e;
    }
}

TEST_F(WidgetsTest, BindingWarnsInsteadOfCallingWhatIsNotThere) {
    GameObject* scripts = engine.createObject("Scripts");
    auto* rec = scripts->addComponent<Recorder>();
    log::Capture cap;
    bindTo(scripts, "noSuchMethod").invoke();
    EXPECT_TRUE(cap.contains("no behaviour on 'Scripts' registers that method"));
    bindTo(nullptr, "hit").invoke();
    EXPECT_TRUE(cap.contains("target object is missing"));

    // A destroyed target is recognised, not called.
    Binding b = bindTo(scripts, "hit");
    // A successful call first, so that the later refusal can only come from the destruction. The
    // recorder is read now because it goes away with its object.
    b.invoke();
    EXPECT_EQ(rec->calls.size(), 1u);
    engine.destroy(scripts);
    engine.step(0.016f);
    // The null target above logged the same words, so without clearing them the last check would
    // pass on the old warning.
    cap.clear();
    b.invoke();
    EXPECT_TRUE(cap.contains("target object is missing"));
}

TEST_F(WidgetsTest, ButtonClickIsIgnoredWhileNotInteractable) {
    GameObject* scripts = engine.createObject("Scripts");
    auto* rec = scripts->addComponent<Recorder>();
    GameObject* obj = engine.createObject("Btn");
    auto* btn = obj->addComponent<Button>();
    btn->onClick = {bindTo(scripts, "hit"), bindTo(scripts, "take", std::string("x"))};
    btn->click();
    btn->interactable = false;
    btn->click();
    // Switched back on before the object is hidden, so that the third click can only be refused
    // because the object is inactive.
    btn->interactable = true;
    obj->setActive(false);
    btn->click();
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"hit", "take:x"}));
}

TEST_F(WidgetsTest, SetActiveBindingSwitchesItsTargetObject) {
    Engine e;
    GameObject* panel = e.createObject("ContinuePanel");
    // The panel has no components, so "SetActive" acts on the object itself and needs no
    // registered behaviour.
    Binding close{panel, "SetActive", Arg{false}};
    close.invoke();
    EXPECT_FALSE(panel->activeSelf());
    Binding open{panel, "SetActive", Arg{true}};
    open.invoke();
    EXPECT_TRUE(panel->activeSelf());
    log::Capture cap;
    // A string is not accepted as a boolean: the panel stays active and one warning is logged.
    Binding bad{panel, "SetActive", Arg{std::string("yes")}};
    bad.invoke();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(cap.warnings().size(), 1u);
}

} // namespace
} // namespace lp
