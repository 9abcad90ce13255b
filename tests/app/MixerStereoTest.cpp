// The window's mixer sets a placed source in the stereo field from where it stands relative to the
// camera shown, leaves an interface sound in the middle, and tells the engine how long the clips
// it makes last.
#ifdef LP_HAVE_WINDOW
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/window/AudioMixer.h"
#include "app/window/Synth.h"
#include "platform/Engine.h"
#include "platform/Media.h"

namespace {

struct Levels {
    float left = 0, right = 0;
};

Levels levelsOf(lp::window::AudioMixer& mixer) {
    std::vector<float> buf(4096 * 2);
    mixer.update();
    mixer.mix(buf.data(), 4096);
    Levels l;
    for (size_t i = 0; i < buf.size(); i += 2) {
        l.left += std::fabs(buf[i]);
        l.right += std::fabs(buf[i + 1]);
    }
    return l;
}

} // namespace

TEST(MixerStereo, APlacedSourceOnTheRightIsLouderOnTheRightAndAFlatOneIsCentred) {
    lp::AudioClips::clear();
    lp::Engine e;
    lp::AudioListener::setVolume(1);
    e.createObject("Cam")->addComponent<lp::Camera>(); // at the origin, looking along +z
    auto* o = e.createObject("Crowd");
    o->transform().setPosition({12, 0, 4});
    auto* src = o->addComponent<lp::AudioSource>();
    src->clip = "station";
    src->loop = true;
    src->spatialBlend = 1;
    src->play();
    lp::window::AudioMixer mixer;
    Levels placed = levelsOf(mixer);
    EXPECT_GT(placed.right, 2 * placed.left);
    // The engine now knows how long the clip made for it lasts.
    EXPECT_FLOAT_EQ(lp::AudioClips::length("station"), lp::window::synthClip("station").seconds());

    src->spatialBlend = 0;
    lp::window::AudioMixer flatMixer;
    Levels flat = levelsOf(flatMixer);
    EXPECT_NEAR(flat.left, flat.right, 1e-3f * flat.right);
}
// The driving music has a clip of its own, which repeats and stays within full scale.
TEST(MixerStereo, TheDrivingMusicIsItsOwnLoopWithinFullScale) {
    EXPECT_EQ(lp::window::generatorFor("drive_tune"), "drive");
    const lp::window::SynthClip& c = lp::window::synthClip("drive_tune");
    EXPECT_TRUE(c.loops);
    EXPECT_GT(c.seconds(), 20.0f);
    float peak = 0;
    for (float v : c.samples)
        peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.2f);
    EXPECT_LE(peak, 1.0f);
}
#endif // LP_HAVE_WINDOW
