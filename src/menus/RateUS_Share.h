#pragma once
// RateUS_Share: the buttons of the exit and rate dialogs that leave the game for the store or
// the platform's share: rate (this game's store page), more games (the developer's store page)
// and share (a short text with the store link).
#include <string>

#include "platform/Behaviour.h"

class RateUS_Share : public lp::ComponentOf<RateUS_Share, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    void User_RateUS_Click();
    void User_MoreGame_Click();
    void User_Share_TextURL();
    void shareApp();
    void Soundclick();

    // This game's page in the store, for the package identifier the device reports.
    static std::string productPage();
    // The text of the share: "Download <name> from <product page>&hl=en".
    static std::string shareText();
};
