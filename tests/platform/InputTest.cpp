#include "platform/Input.h"

#include <gtest/gtest.h>

#include "WidgetTestKit.h"
#include "platform/Engine.h"
#include "platform/Widgets.h"

namespace lp {
namespace {

using testkit::bindTo;
using testkit::Recorder;
using testkit::widget;

class InputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Recorder::registerType();
        scripts = engine.createObject("Scripts");
        rec = scripts->addComponent<Recorder>();
    }
    Button* button(const std::string& name, float x, float y, float w = 100, float h = 100,
                   GameObject* parent = nullptr) {
        auto* b = widget(engine, name, x, y, w, h, parent)->addComponent<Button>();
        b->onClick.push_back(bindTo(scripts, "take", name));
        return b;
    }
    void frame() { engine.step(1.0f / 60); }

    Engine engine;
    Input input{engine};
    GameObject* scripts = nullptr;
    Recorder* rec = nullptr;
};

TEST_F(InputTest, TheLastDrawnWidgetIsOnTop) {
    button("Back", 0, 0, 200, 200);
    GameObject* panel = widget(engine, "Panel", 50, 50, 200, 200);
    panel->addComponent<Image>();
    button("Inner", 10, 10, 50, 50, panel); // child of a later root: drawn after everything before it
    button("Late", 150, 150, 100, 100);     // created last: on top of the panel

    EXPECT_EQ(input.hitTest({20, 20})->name(), "Back");
    EXPECT_EQ(input.hitTest({70, 70})->name(), "Inner");
    EXPECT_EQ(input.hitTest({120, 120})->name(), "Panel");
    EXPECT_EQ(input.hitTest({160, 160})->name(), "Late");
    EXPECT_EQ(input.hitTest({600, 600}), nullptr);

    engine.find("Late")->setActive(false);
    EXPECT_EQ(input.hitTest({160, 160})->name(), "Panel");
    panel->setActive(false); // its child goes with it
    EXPECT_EQ(input.hitTest({70, 70})->name(), "Back");
}

TEST_F(InputTest, PicturesBlockTouchesAndLabelsDoNot) {
    button("Btn", 0, 0);
    struct Case {
        const char* name;
        bool label;
        bool raycastTarget;
        bool blocks;
    } cases[] = {
        {"Picture", false, true, true},
        {"ClickThroughPicture", false, false, false},
        {"Caption", true, false, false},
        {"BlockingCaption", true, true, true},
    };
    for (const auto& c : cases) {
        GameObject* cover = widget(engine, c.name, 0, 0, 100, 100);
        Graphic* g =
            c.label ? static_cast<Graphic*>(cover->addComponent<Label>()) : cover->addComponent<Image>();
        if (!c.label || c.raycastTarget)
            g->raycastTarget = c.raycastTarget; // "Caption" keeps the label default
        rec->calls.clear();
        input.click("Btn");
        frame();
        EXPECT_EQ(rec->calls.empty(), c.blocks) << c.name;
        cover->setActive(false);
    }
}

TEST_F(InputTest, ButtonsClickOnReleaseOverTheSameButton) {
    Button* a = button("A", 0, 0);
    button("B", 200, 0);
    // An icon on the button passes the touch to it.
    widget(engine, "Icon", 25, 25, 50, 50, &a->gameObject())->addComponent<Image>();
    EXPECT_EQ(input.hitTest({50, 50})->name(), "Icon");
    EXPECT_EQ(input.handlerAt({50, 50}), &a->gameObject());

    input.pointerDown({50, 50});
    frame();
    EXPECT_TRUE(a->pressed());
    EXPECT_TRUE(rec->calls.empty());
    input.pointerUp({50, 50});
    frame();
    EXPECT_FALSE(a->pressed());
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"take:A"}));

    // Pressed on A, released on B: nothing.
    input.pointerDown({50, 50});
    input.pointerMove({250, 50});
    input.pointerUp({250, 50});
    frame();
    EXPECT_EQ(rec->calls.size(), 1u);
    EXPECT_FALSE(a->pressed());
}

TEST_F(InputTest, NonInteractableButtonTakesTheTouchAndDoesNothing) {
    button("Under", 0, 0);
    Button* over = button("Over", 0, 0);
    over->interactable = false;
    EXPECT_EQ(input.hitTest({50, 50})->name(), "Over");
    EXPECT_TRUE(input.click("Over"));
    frame();
    EXPECT_TRUE(rec->calls.empty());
    EXPECT_FALSE(over->pressed());
    over->interactable = true;
    input.click("Over");
    input.click("Under"); // covered by Over
    frame();
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"take:Over", "take:Over"}));
    // Only active objects can be named.
    engine.find("Over")->setActive(false);
    EXPECT_FALSE(input.click("Over"));
    EXPECT_FALSE(input.click("Nobody"));
}

TEST_F(InputTest, SliderFollowsThePointerAndTheRunnersValue) {
    GameObject* lever = widget(engine, "Lever", 100, 0, 200, 40);
    auto* s = lever->addComponent<Slider>();
    s->maxValue = 100;
    s->onValueChanged.push_back(bindTo(scripts, "val"));

    input.pointerDown({150, 20}); // a quarter across
    frame();
    EXPECT_FLOAT_EQ(s->value(), 25);
    input.pointerMove({400, 20}); // beyond the end: full
    input.pointerMove({400, 30}); // same x: no new event
    frame();
    input.pointerUp({400, 30});
    input.pointerMove({100, 30}); // no longer held
    frame();
    EXPECT_EQ(rec->values, (std::vector<float>{25, 100}));

    input.slider("Lever", 40);
    input.slider("Lever", 40); // unchanged
    frame();
    EXPECT_EQ(rec->values, (std::vector<float>{25, 100, 40}));
    s->interactable = false;
    input.slider("Lever", 60);
    input.pointerDown({300, 20});
    input.pointerUp({300, 20});
    frame();
    EXPECT_EQ(s->value(), 40);
    EXPECT_EQ(rec->values.size(), 3u);
}

TEST_F(InputTest, TallSliderRunsBottomToTop) {
    // widget(x, y, w, h): the lever stands 300 high and 60 wide.
    GameObject* lever = widget(engine, "Lever", 0, 0, 60, 300);
    auto* s = lever->addComponent<Slider>();
    s->maxValue = 100;
    Rect r = lever->getComponent<RectTransform>()->canvasRect();
    input.pointerDown({r.x + r.w / 2, r.y + r.h * 0.25f});
    frame();
    EXPECT_NEAR(s->value(), 25, 0.01);
    input.pointerMove({r.x + r.w, r.y + r.h * 0.75f}); // sideways movement does not matter
    frame();
    EXPECT_NEAR(s->value(), 75, 0.01);
    input.pointerUp({r.x + r.w, r.y + r.h * 0.75f});
    frame();
}

TEST_F(InputTest, TouchPadReportsTheDragOfEachFrame) {
    auto* pad = widget(engine, "Pad", 0, 0, 600, 400)->addComponent<TouchPad>();
    pad->sensitivity = 0.5f;
    pad->onFingerDown.push_back(bindTo(scripts, "down"));
    pad->onFingerUp.push_back(bindTo(scripts, "up"));
    pad->onDrag.push_back(bindTo(scripts, "rotate"));

    input.press("Pad"); // at the centre (300, 200)
    input.pointerMove({310, 204});
    input.pointerMove({320, 190});
    frame();
    EXPECT_TRUE(pad->isTouching());
    EXPECT_EQ(pad->drag(), (Vec2{20, -10}));
    frame(); // finger held still: drag 0 and no drag event
    EXPECT_EQ(pad->drag(), (Vec2{0, 0}));
    EXPECT_TRUE(pad->isTouching());
    input.drag("Pad", 6, 2); // from where the finger is
    input.release("Pad");    // the release point itself is not a drag
    frame();
    EXPECT_FALSE(pad->isTouching());
    EXPECT_EQ(pad->drag(), (Vec2{6, 2}));
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"down", "rotate", "rotate", "up"}));
    EXPECT_EQ(rec->values, (std::vector<float>{10, -5, 3, 1}));
    frame();
    EXPECT_EQ(pad->drag(), (Vec2{0, 0}));

    // A swipe as one action: down, drag and up in the same frame.
    rec->calls.clear();
    rec->values.clear();
    input.drag("Pad", -8, 0);
    frame();
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"down", "rotate", "up"}));
    EXPECT_EQ(rec->values, (std::vector<float>{-4, 0}));
}

// Reads the keys in its Update, as a script does.
struct KeyReader : ComponentOf<KeyReader, Behaviour> {
    std::vector<std::string> seen;
    void Update() override {
        std::string s;
        s += Input::getKeyDown("Escape") ? "D" : "-";
        s += Input::getKey("Escape") ? "H" : "-";
        s += Input::getKeyUp("Escape") ? "U" : "-";
        seen.push_back(s);
    }
};

TEST_F(InputTest, KeysGoDownAndUpInOneFrameEach) {
    auto* r = engine.createObject("Reader")->addComponent<KeyReader>();
    frame(); // the reader starts
    input.keyDown("Escape");
    frame();
    frame();
    input.keyUp("Escape");
    frame();
    frame();
    input.keyDown("Escape"); // a tap within one frame
    input.keyUp("Escape");
    frame();
    EXPECT_EQ(r->seen, (std::vector<std::string>{"---", "DH-", "-H-", "--U", "---", "D-U"}));
    EXPECT_EQ(Input::current(), &input);
}

// The key handler hears each key as it is delivered (repeats too, which the scripts do not see
// as new presses), and what it queues is delivered in the same input step.
TEST_F(InputTest, KeyHandlerActsInTheSameInputStep) {
    button("OkBtn", 0, 0);
    auto* r = engine.createObject("Reader")->addComponent<KeyReader>();
    frame();
    std::vector<std::string> heard;
    input.setKeyHandler([&](Input& in, const std::string& key, bool down, bool repeat) {
        heard.push_back(key + (down ? " down" : " up") + (repeat ? " repeat" : ""));
        if (down && !repeat) in.click("OkBtn");
    });
    input.keyDown("Escape");
    frame();
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"take:OkBtn"})); // clicked in the key's own frame
    input.keyDown("Escape", true);
    frame();
    input.keyUp("Escape");
    frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"Escape down", "Escape down repeat", "Escape up"}));
    EXPECT_EQ(r->seen, (std::vector<std::string>{"---", "DH-", "-H-", "--U"}));
    EXPECT_EQ(rec->calls.size(), 1u);
}

} // namespace
} // namespace lp
