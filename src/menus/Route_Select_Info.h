#pragma once
// Route_Select_Info: the route screen of the home scene. It lists the routes by train type (four
// groups of three, one group per train type; all four while "All_Route_Enable" is 1, else the
// selected route's group), fills the route-name and route-length labels, highlights the selected
// route, colours the inventory background by train type and tells the pre-drive inventory which
// train type and how many kilometres the selected route has (Route_Select_Inventory's statics).
//
// Route names and lengths come from the route files where a level has one (RouteTable, filled
// when the session is made); the lists set in the scene serve the other levels.
#include <string>
#include <vector>

#include "platform/Behaviour.h"

namespace lp {
class GameObject;
class Image;
class Label;
class RectTransform;
} // namespace lp

class Route_Select_Info : public lp::ComponentOf<Route_Select_Info, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    // The live route screen.
    static inline Route_Select_Info* instance = nullptr;

    // ---- Set in the scene ----
    std::vector<lp::GameObject*> SelectedLvl_Obj;   // highlight of the selected route, by level
    std::vector<lp::GameObject*> SelectedRoute_Obj; // its second place, by level
    std::vector<lp::Image*> Inventaty_BG;           // element 0 takes the train type's colour
    std::vector<lp::GameObject*> Train_Route_Obj;   // one group of routes per train type
    lp::Image* Route_BT = nullptr;                  // the all-routes toggle's picture
    std::vector<std::string> Route_On_Off_Img;      // 0 = off, 1 = on
    int TrainType_Index = 1;
    lp::RectTransform* Level_Panel = nullptr; // the strip of route groups
    float lft_riht = 0;
    bool isnextpress = false;
    std::vector<lp::Label*> Satabdi_RouteName_TXT, Duranto_RouteName_TXT, Garibrath_RouteName_TXT,
        Rajdhani_RouteName_TXT;
    std::vector<lp::Label*> Satabdi_RouteKM_TXT, Duranto_RouteKM_TXT, Garibrath_RouteKM_TXT,
        Rajdhani_RouteKM_TXT;
    std::vector<std::string> Satabdi_RouteName_String, Duranto_RouteName_String, Garibrath_RouteName_String,
        Rajdhani_RouteName_String;
    std::vector<int> Satabdi_RouteKM_String, Duranto_RouteKM_String, Garibrath_RouteKM_String,
        Rajdhani_RouteKM_String;
    lp::GameObject* Quest_Claim_Require_Can = nullptr;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // ---- Bound to buttons ----
    void All_Route_Diaplay();
    // Level 0 without paying for fuel (a pending paid drive is refunded first).
    void Demo_Play();
    void BT_Sound();
    // Sets the scroll target of the selected route's group. While only that group is shown
    // (all routes off) the strip slides it to the front; with all four shown it stays put.
    void Unlock_Animation();

    // The scroll target of a level's group.
    static float scrollTarget(int level);
    // The inventory background's colour of a train type (8-bit channels), for types 1 to 4.
    struct Rgba {
        int r, g, b, a;
    };
    static Rgba trainColour(int trainType);

  private:
    struct Band {
        std::vector<lp::Label*>* names;
        std::vector<lp::Label*>* kms;
        std::vector<std::string>* nameStrings;
        std::vector<int>* kmStrings;
    };
    Band band(int trainType);
    void takeRouteFiles();
    void fillLabels();
};
