// The one list of the game's script types: every type binds its own fields and operations
// beside its class; here the game is put together.
#include "game/GameTypes.h"

#include "drive/Complete_Dialog.h"
#include "drive/EarnStarScript.h"
#include "drive/GamePlayManager.h"
#include "drive/GeneralFunctions.h"
#include "drive/Live_Accuracy_CHECK.h"
#include "drive/Loading_Script.h"
#include "drive/Station_Distance_Count.h"
#include "drive/TrainDetectingScript.h"
#include "menus/BACK_PRESSED.h"
#include "menus/Calculated_TEXT_Lable.h"
#include "menus/Dialog_Close.h"
#include "menus/Engine_UPGRADE.h"
#include "menus/FirstTime_Inventory_Demo.h"
#include "menus/FortuneWheelManager.h"
#include "menus/Level_Manager.h"
#include "menus/Quest_Calculation.h"
#include "menus/RateUS_Share.h"
#include "menus/Route_Select_Info.h"
#include "menus/Route_Select_Inventory.h"
#include "menus/TextLabelUpdateScript.h"
#include "menus/Train_Img.h"
#include "menus/Train_Info.h"
// daily rewards, free-reward waits and reward videos
#include "menus/Counter.h"
#include "menus/Daily_Reward.h"
#include "menus/Daily_Reward_FREE.h"
#include "menus/Enable_Time_Lbl.h"
#include "menus/Video_ADS_Call.h"
#include "presentation/ArrowAnimation.h"
#include "presentation/AutoType.h"
#include "presentation/Character_Animation.h"
#include "presentation/Image_Open_Close.h"
#include "presentation/MoveCar.h"
#include "presentation/MoveObject.h"
#include "presentation/Move_Pole.h"
#include "presentation/MusicPlayer.h"
#include "presentation/NEW_Anim_Char_1.h"
#include "presentation/NEW_Anim_Char_2.h"
#include "presentation/NEW_Anim_Char_3.h"
#include "presentation/NEW_Anim_Char_4.h"
#include "presentation/NEW_Anim_Char_5.h"
#include "presentation/Rotate_OBJ.h"
#include "presentation/Scalling.h"
#include "presentation/Scalling_Move.h"
#include "presentation/Sky_Rotation.h"
#include "presentation/Sound_Manager.h"
#include "presentation/Texture_Change.h"
#include "presentation/TouchScreen_Control.h"
#include "presentation/Vantor_CameraOrbit.h"
#include "presentation/destroy_delay.h"
#include "trackside/AccuracyPlus_HornBT.h"
#include "trackside/Crossing_animation.h"
#include "trackside/ExtraCamera_View.h"
#include "trackside/FirstTime_Tutorial.h"
#include "trackside/Min_SpeedLimit.h"
#include "trackside/Rain_StartStop.h"
#include "trackside/RedLight.h"
#include "trackside/STARTING_SpeedLimit_MIN_MAX.h"
#include "trackside/SignalControlScript.h"
#include "trackside/Signal_Missing.h"
#include "trackside/Signal_Notification.h"
#include "trackside/Speed_Notify.h"
#include "trackside/Stop_Point_Distance.h"
#include "trackside/Train_NextStation.h"
#include "trackside/Tunnel_Camera.h"
#include "trackside/Turn_Signal_Ahead.h"
#include "trackside/Wiper_On_Off.h"
#include "train/AUTO_Turn.h"
#include "train/AITrainScript.h"
#include "train/AI_Coach.h"
#include "train/LastSave_Station.h"
#include "train/LeftRight_BTN.h"
#include "train/STOP_TURN.h"
#include "train/TrainCoach1.h"
#include "train/TrainCoach2.h"
#include "train/TrainCoach3.h"
#include "train/TrainScript.h"
#include "train/Train_Coach_CHECK.h"
#include "train/Train_Location.h"

namespace lp {

// Each bind is a static call that takes no object, so no instance of a type need exist here. A new
// script type needs two edits in this file, its include above and its bind line below: with the
// include alone the file still compiles, but this function leaves the type unbound.
void registerGameTypes() {
    // The flag is local to the function but lives as long as the process, so the guard covers the
    // whole program and not one engine or session. It is a plain bool without a lock, so the first
    // call has to finish before another thread may call this.
    static bool done = false;
    // Repeated calls cost only this test: of three calls in a row, the first runs the whole list
    // and the other two return here.
    if (done) return;
    // Set before the list runs, not after it, so a call that came back in here from inside a bind
    // would return at once instead of starting the list again. It also means that a list cut short
    // by an exception is not resumed by a later call.
    done = true;
    // train
    TrainScript::bind();
    // The three numbered coach classes are separate types, each with its own bind, so binding one
    // does not cover the others.
    TrainCoach1::bind();
    TrainCoach2::bind();
    TrainCoach3::bind();
    Train_Coach_CHECK::bind();
    LastSave_Station::bind();
    Train_Location::bind();
    LeftRight_BTN::bind();
    AUTO_Turn::bind();
    STOP_TURN::bind();
    AITrainScript::bind();
    AI_Coach::bind();
    // drive
    GamePlayManager::bind();
    // Nothing is handed from one bind to the next and no result is looked at here, so a bind that
    // fails has to report it by itself.
    TrainDetectingScript::bind();
    GeneralFunctions::bind();
    Station_Distance_Count::bind();
    Live_Accuracy_CHECK::bind();
    Complete_Dialog::bind();
    EarnStarScript::bind();
    Loading_Script::bind();
    // trackside
    SignalControlScript::bind();
    // The groups follow the folders of the includes, which makes a gap easy to find: the 17
    // headers from trackside match the 17 binds of this group.
    RedLight::bind();
    Signal_Notification::bind();
    Signal_Missing::bind();
    Turn_Signal_Ahead::bind();
    Min_SpeedLimit::bind();
    STARTING_SpeedLimit_MIN_MAX::bind();
    Speed_Notify::bind();
    Stop_Point_Distance::bind();
    AccuracyPlus_HornBT::bind();
    Wiper_On_Off::bind();
    Rain_StartStop::bind();
    Crossing_animation::bind();
    Tunnel_Camera::bind();
    ExtraCamera_View::bind();
    Train_NextStation::bind();
    FirstTime_Tutorial::bind();
    // menus
    TextLabelUpdateScript::bind();
    FortuneWheelManager::bind();
    Calculated_TEXT_Lable::bind();
    Engine_UPGRADE::bind();
    Train_Info::bind();
    Train_Img::bind();
    BACK_PRESSED::bind();
    RateUS_Share::bind();
    Level_Manager::bind();
    Route_Select_Info::bind();
    Route_Select_Inventory::bind();
    FirstTime_Inventory_Demo::bind();
    // daily rewards, free-reward waits and reward videos
    Daily_Reward_FREE::bind();
    Daily_Reward::bind();
    Counter::bind();
    Video_ADS_Call::bind();
    Enable_Time_Lbl::bind();
    // This type and the next are bound with the reward types, although their includes stand in the
    // general menus list above.
    Dialog_Close::bind();
    Quest_Calculation::bind();
    // presentation
    Sound_Manager::bind();
    MusicPlayer::bind();
    Character_Animation::bind();
    MoveCar::bind();
    MoveObject::bind();
    Move_Pole::bind();
    NEW_Anim_Char_1::bind();
    NEW_Anim_Char_2::bind();
    NEW_Anim_Char_3::bind();
    NEW_Anim_Char_4::bind();
    NEW_Anim_Char_5::bind();
    Rotate_OBJ::bind();
    Sky_Rotation::bind();
    Texture_Change::bind();
    TouchScreen_Control::bind();
    Vantor_CameraOrbit::bind();
    destroy_delay::bind();
    Scalling::bind();
    Scalling_Move::bind();
    AutoType::bind();
    Image_Open_Close::bind();
    ArrowAnimation::bind();
}

} // namespace lp
