/*
 * Turns the dialog buttons into device requests: two open store pages and the third hands a short
 * text to the platform's share. Both store addresses come from GameManager with the same store
 * host, and the share text is built on the product page address, so a change there reaches the
 * rate button and the shared link together.
 */
#include "menus/RateUS_Share.h"

#include "drive/GeneralFunctions.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "state/GameManager.h"
#include "state/Keys.h"

std::string RateUS_Share::productPage() {
    return GameManager::productPageURL(lp::Device::packageIdentifier(), GameManager::storeHost);
}

std::string RateUS_Share::shareText() {
    // The "&hl=en" continues a query string, so productPage must return an address that already
    // has a "?" part.
    return std::string("Download ") + GameManager::kProductName + " from " + productPage() + "&hl=en";
}

void RateUS_Share::User_RateUS_Click() {
    Soundclick();
    lp::Device::openURL(productPage());
    // Stored as soon as the page has been requested; it records the click, not that a rating was
    // given.
    lp::PlayerPrefs::SetInt(Keys::RATE_CLICK, 1);
}

void RateUS_Share::User_MoreGame_Click() {
    lp::Device::openURL(GameManager::developerPageURL(lp::Device::companyName(), GameManager::storeHost));
}

void RateUS_Share::User_Share_TextURL() {
    shareApp();
}

void RateUS_Share::shareApp() {
    // A plain-text send request: the platform offers the ways to pass it on.
    lp::Device::shareText(shareText());
}

void RateUS_Share::Soundclick() {
    if (GeneralFunctions::instance) GeneralFunctions::instance->buttonSoundOnOff();
}

// ---- Scene binding ----

void RateUS_Share::bind() {
    lp::Registry::add<RateUS_Share>("RateUS_Share")
        .method("User_RateUS_Click", &RateUS_Share::User_RateUS_Click)
        .method("User_MoreGame_Click", &RateUS_Share::User_MoreGame_Click)
        .method("User_Share_TextURL", &RateUS_Share::User_Share_TextURL)
        .method("shareApp", &RateUS_Share::shareApp)
        .method("Soundclick", &RateUS_Share::Soundclick);
}
