/*
 * Pays for watched videos through two saved numbers: a button method stores which reward is wanted
 * and asks for the video, and Update polls until the completion number is 1. Payment needs both a
 * completion and a known request, 1 to 3. Both numbers are cleared together before the reward is
 * added, and Awake clears whatever is left in them.
 */
#include "menus/Video_ADS_Call.h"

#include "drive/SceneCalls.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "state/Keys.h"
#include "state/SavedNumbers.h"

using lp::PlayerPrefs;

void Video_ADS_Call::Awake() {
    if (PlayerPrefs::GetFloat(Keys::VIDEO_COMPLETE_CHECK_NEW) != 0) {
        lp::log::info("Video_ADS_Call: a video completion left from an earlier run is cleared unpaid");
        PlayerPrefs::SetFloat(Keys::VIDEO_COMPLETE_CHECK_NEW, 0);
    }
    if (PlayerPrefs::GetFloat(Keys::WATCH_VIDEO_CALL) != 0) PlayerPrefs::SetFloat(Keys::WATCH_VIDEO_CALL, 0);
}

void Video_ADS_Call::Update() {
    if (PlayerPrefs::GetFloat(Keys::VIDEO_COMPLETE_CHECK_NEW) != 1.0f) return;
    const float which = PlayerPrefs::GetFloat(Keys::WATCH_VIDEO_CALL);
    // Returning here leaves the completion number set, so whoever else waits for it can still read
    // it.
    if (which != 1.0f && which != 2.0f && which != 3.0f) return; // not asked for by a reward button
    // Consumed before paying, so that the same video never pays twice.
    PlayerPrefs::SetFloat(Keys::VIDEO_COMPLETE_CHECK_NEW, 0);
    // The request was copied into `which` above, so clearing it here does not affect the choice of
    // reward below.
    PlayerPrefs::SetFloat(Keys::WATCH_VIDEO_CALL, 0);
    if (which == 1.0f) {
        SavedNumbers::addInt(Keys::TOTAL_XP, kVideoCoins);
        SceneCalls::callOnObject(SceneCalls::kSoundObject, "FreeCoin_Disable_5_Min");
    } else if (which == 2.0f) {
        SavedNumbers::addInt(Keys::TOTAL_SPIN, 1);
        SceneCalls::callOnObject(SceneCalls::kSoundObject, "FreeCoin_Disable");
    } else {
        SavedNumbers::addInt(Keys::TOTAL_XP, kVideoCoins);
    }
    SceneCalls::sound("BT_GetReward_Sound");
}

void Video_ADS_Call::request(float which) {
    // The request is stored before the video is asked for, so a completion finds its reward number
    // already in place.
    PlayerPrefs::SetFloat(Keys::WATCH_VIDEO_CALL, which);
    lp::Ads::showRewardedVideo();
}

void Video_ADS_Call::Video_To_FreeCoin() {
    request(1);
}

void Video_ADS_Call::Video_To_FreeSpin() {
    request(2);
}

void Video_ADS_Call::Video_To_FreeCoin_AnyTime() {
    request(3);
}

// ---- Scene binding ----

void Video_ADS_Call::bind() {
    lp::Registry::add<Video_ADS_Call>("Video_ADS_Call")
        .method("Video_To_FreeCoin", &Video_ADS_Call::Video_To_FreeCoin)
        .method("Video_To_FreeSpin", &Video_ADS_Call::Video_To_FreeSpin)
        .method("Video_To_FreeCoin_AnyTime", &Video_ADS_Call::Video_To_FreeCoin_AnyTime);
}
