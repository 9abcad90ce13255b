// The one list of the game's script types. Each entry names the type as scene files write
// it, its fields (set from the scene) and its methods (button bindings, delayed calls and
// routines by name).
#include "drive/GameTypes.h"

#include "drive/Complete_Dialog.h"
#include "drive/EarnStarScript.h"
#include "drive/GamePlayManager.h"
#include "drive/GeneralFunctions.h"
#include "drive/Live_Accuracy_CHECK.h"
#include "drive/Loading_Script.h"
#include "drive/Station_Distance_Count.h"
#include "drive/TrainDetectingScript.h"
#include "menus/Calculated_TEXT_Lable.h"
#include "menus/TextLabelUpdateScript.h"
#include "platform/Registry.h"
#include "platform/Watch.h"
#include "trackside/AccuracyPlus_HornBT.h"
#include "trackside/Crossing_animation.h"
#include "trackside/ExtraCamera_View.h"
#include "trackside/Min_SpeedLimit.h"
#include "trackside/Rain_StartStop.h"
#include "trackside/RedLight.h"
#include "trackside/STARTING_SpeedLimit_MIN_MAX.h"
#include "trackside/SignalControlScript.h"
#include "trackside/Signal_Missing.h"
#include "trackside/Signal_Notification.h"
#include "trackside/Speed_Notify.h"
#include "trackside/Train_NextStation.h"
#include "trackside/Tunnel_Camera.h"
#include "trackside/Turn_Signal_Ahead.h"
#include "trackside/Wiper_On_Off.h"
#include "train/LastSave_Station.h"
#include "train/PathFollower.h"
#include "train/TrainCoach1.h"
#include "train/TrainCoach2.h"
#include "train/TrainCoach3.h"
#include "train/TrainScript.h"
#include "train/Train_Coach_CHECK.h"
#include "train/Train_Location.h"

namespace lp {

// Enters the types one after another into the Registry, and some single values into the Watch
// list, so that text from a scene file can be matched to C++ members. Each chain starts with
// Registry::add for one class; field, method and routine then tie a string to a member pointer.
// The strings are the contract with the scenes: a C++ member can be renamed while its string
// stays, but changing a string, odd spelling included, cuts off the scene data or named call that
// uses it.
void registerGameTypes() {
    // Keeps the list from being entered twice: the first call does the work and later calls return
    // at once. It is a plain bool, so the first call must not come from two threads at the same
    // time.
    static bool done = false;
    if (done) return;
    // Set before the work starts, so a call made from within the registration would return as well
    // instead of starting the list again.
    done = true;
    // --- train ---
    // The fields and operations every follower has, the engine's and the coaches'.
    auto follower = [](auto type) {
        // The handle's type is a template parameter of this lambda, so the word template is needed
        // before field<...> for the angle bracket to open an argument list. The value types are
        // written out because the members belong to PathFollower while the entry is for another
        // class built on it: a base member pointer converts to a derived one, but deduction does
        // not look through that conversion. The paths are the main one, four right and three left
        // branches, the same turns that RBtn and LBtn handle in GeneralFunctions; a new branch
        // needs its field and its M_ method here.
        type.template field<AudioSource*>("trainSound", &PathFollower::trainSound)
            .template field<std::string>("totalTurns", &PathFollower::totalTurns)
            .template field<std::vector<Vec3>>("path", &PathFollower::path)
            .template field<std::vector<Vec3>>("firstRightPath", &PathFollower::firstRightPath)
            .template field<std::vector<Vec3>>("firstLeftPath", &PathFollower::firstLeftPath)
            .template field<std::vector<Vec3>>("secondRightPath", &PathFollower::secondRightPath)
            .template field<std::vector<Vec3>>("secondLeftPath", &PathFollower::secondLeftPath)
            .template field<std::vector<Vec3>>("thirdLeftPath", &PathFollower::thirdLeftPath)
            .template field<std::vector<Vec3>>("thirdRightPath", &PathFollower::thirdRightPath)
            .template field<std::vector<Vec3>>("fourthRightPath", &PathFollower::fourthRightPath)
            .template field<int>("currentPoint", &PathFollower::currentPoint)
            .template field<float>("reachDistance", &PathFollower::reachDistance)
            .template field<bool>("isSoundOn", &PathFollower::isSoundOn)
            .template field<GameObject*>("Look_Obj", &PathFollower::Look_Obj)
            .template field<float>("TurnSpeed", &PathFollower::TurnSpeed)
            .method("M_path", &PathFollower::M_path)
            .method("M_firstRightPath", &PathFollower::M_firstRightPath)
            .method("M_firstLeftPath", &PathFollower::M_firstLeftPath)
            .method("M_secondRightPath", &PathFollower::M_secondRightPath)
            .method("M_secondLeftPath", &PathFollower::M_secondLeftPath)
            .method("M_thirdLeftPath", &PathFollower::M_thirdLeftPath)
            .method("M_thirdRightPath", &PathFollower::M_thirdRightPath)
            .method("M_fourthRightPath", &PathFollower::M_fourthRightPath)
            .routine("Delay_SavePoint", &PathFollower::Delay_SavePoint);
        // The handle is passed and returned by value, so the caller can go on chaining from the
        // result, as TrainCoach1 does below.
        return type;
    };
    // TrainScript gets the shared follower entries and nothing more. A field that belongs to the
    // engine alone would be chained onto this result, not added inside the lambda, where the
    // coaches would need it too.
    follower(Registry::add<TrainScript>("TrainScript"));
    // The address is taken without an object, and the string carries the class name in front,
    // because this call stands outside any type's chain.
    Watch::addInt("TrainScript.SavePoint", &TrainScript::SavePoint);
    // Follow_Obj is not in the shared set, so it is chained onto the handle that the helper
    // returns. The member is named through TrainCoach1 itself, so its value type need not be
    // written out.
    follower(Registry::add<TrainCoach1>("TrainCoach1")).field("Follow_Obj", &TrainCoach1::Follow_Obj);
    // The second and third coach take the shared set unchanged. They remain separate types with
    // separate strings, so an object in a scene picks its coach class by name.
    follower(Registry::add<TrainCoach2>("TrainCoach2"));
    follower(Registry::add<TrainCoach3>("TrainCoach3"));
    // Coach_POS_Reset is entered as a method, not as a routine: it is for a button or a delayed
    // call and runs through in one go, without waiting steps.
    Registry::add<Train_Coach_CHECK>("Train_Coach_CHECK")
        .field("Coach_Obj", &Train_Coach_CHECK::Coach_Obj)
        .field("Coach_POS_Obj", &Train_Coach_CHECK::Coach_POS_Obj)
        .method("Coach_POS_Reset", &Train_Coach_CHECK::Coach_POS_Reset);
    // Four fields and no named call, so the strings of this entry matter to scene data alone.
    Registry::add<LastSave_Station>("LastSave_Station")
        .field("Station_POINT", &LastSave_Station::Station_POINT)
        .field("Train_OBJ", &LastSave_Station::Train_OBJ)
        .field("Save_Index", &LastSave_Station::Save_Index)
        .field("MAPPATH_Index", &LastSave_Station::MAPPATH_Index);
    // Track_Refresh is a routine, so code that starts or stops it by name depends on this exact
    // string, in the same way as StartCoroutine("Ratedialog") does in GeneralFunctions.
    Registry::add<Train_Location>("Train_Location")
        .field("Track_Slider", &Train_Location::Track_Slider)
        .field("Move_Value", &Train_Location::Move_Value)
        .field("Total_KM", &Train_Location::Total_KM)
        .field("Current_Value", &Train_Location::Current_Value)
        .field("TEMP", &Train_Location::TEMP)
        .field("Loc", &Train_Location::Loc)
        .routine("Track_Refresh", &Train_Location::Track_Refresh);
    // --- drive ---
    Registry::add<GamePlayManager>("GamePlayManager")
        .field("continuePanel", &GamePlayManager::continuePanel)
        .field("firstLoad", &GamePlayManager::firstLoad)
        .field("cameraObject", &GamePlayManager::cameraObject)
        .field("signalSprite", &GamePlayManager::signalSprite)
        .field("totalAITrain", &GamePlayManager::totalAITrain)
        .field("All_Camera_Obj", &GamePlayManager::All_Camera_Obj)
        .field("speedUpSlider", &GamePlayManager::speedUpSlider)
        .field("speedLabel", &GamePlayManager::speedLabel)
        .field("timerLbl", &GamePlayManager::timerLbl)
        .field("otherSoundEffect", &GamePlayManager::otherSoundEffect)
        .field("waitingObject", &GamePlayManager::waitingObject)
        .field("messageDisplayObject", &GamePlayManager::messageDisplayObject)
        .field("blastObject", &GamePlayManager::blastObject)
        .field("cylenderObject", &GamePlayManager::cylenderObject)
        .field("boatObject", &GamePlayManager::boatObject)
        .field("FlyingPlaneObj", &GamePlayManager::FlyingPlaneObj)
        .field("leftHandObject", &GamePlayManager::leftHandObject)
        .field("rightHandObject", &GamePlayManager::rightHandObject)
        .field("signalImg", &GamePlayManager::signalImg)
        .field("signalImg_BG_OBJ", &GamePlayManager::signalImg_BG_OBJ)
        .field("timer", &GamePlayManager::timer)
        .field("camindex", &GamePlayManager::camindex)
        .field("secTimer", &GamePlayManager::secTimer)
        .field("maxSpeed", &GamePlayManager::maxSpeed)
        .field("cameraIndex", &GamePlayManager::cameraIndex)
        .field("aiIndex", &GamePlayManager::aiIndex)
        .field("currentSliderValue", &GamePlayManager::currentSliderValue)
        .field("minutes", &GamePlayManager::minutes)
        .field("seconds", &GamePlayManager::seconds)
        .field("StartTutorial_Obj", &GamePlayManager::StartTutorial_Obj)
        .field("Accelerator_speed", &GamePlayManager::Accelerator_speed)
        .field("Last_Camera_CHK", &GamePlayManager::Last_Camera_CHK)
        .field("totalTimeLbl", &GamePlayManager::totalTimeLbl)
        .field("accuracyLbl", &GamePlayManager::accuracyLbl)
        .field("trainObject", &GamePlayManager::trainObject)
        .field("starEarn", &GamePlayManager::starEarn)
        .field("accuCount", &GamePlayManager::accuCount)
        .field("secondTimer", &GamePlayManager::secondTimer)
        .method("trainSpeedslider", &GamePlayManager::trainSpeedslider)
        .method("increaseOrDecreaseTrainSpeed", &GamePlayManager::increaseOrDecreaseTrainSpeed)
        .method("waitForSpeedLabelIncrease", &GamePlayManager::waitForSpeedLabelIncrease)
        .method("startTimer", &GamePlayManager::startTimer)
        .method("lightHandling", &GamePlayManager::lightHandling)
        .method("cameraReDeclaraction", &GamePlayManager::cameraReDeclaraction)
        .method("Last_TurnCHECK", &GamePlayManager::Last_TurnCHECK)
        .method("Last_Save_Timer_CALL", &GamePlayManager::Last_Save_Timer_CALL)
        .method("TutorialEnd_To_Start_LEVEL", &GamePlayManager::TutorialEnd_To_Start_LEVEL)
        .method("continueToNextStation", &GamePlayManager::continueToNextStation)
        .method("Signal_Ahead", &GamePlayManager::Signal_Ahead)
        .method("Turn_Left_Ahead", &GamePlayManager::Turn_Left_Ahead)
        .method("Turn_Right_Ahead", &GamePlayManager::Turn_Right_Ahead)
        .method("trainAccedent", &GamePlayManager::trainAccedent)
        .method("aiTrainTravels", &GamePlayManager::aiTrainTravels)
        .routine("waitForStartTimer", &GamePlayManager::waitForStartTimer)
        .routine("setFlag", &GamePlayManager::setFlag)
        .routine("waitForGreenLight", &GamePlayManager::waitForGreenLight)
        .routine("waitForSignalLightOFF", &GamePlayManager::waitForSignalLightOFF)
        .routine("newStationStopSign", &GamePlayManager::newStationStopSign)
        .routine("resumeNextStation", &GamePlayManager::resumeNextStation)
        .routine("waitForOverSpeed", &GamePlayManager::waitForOverSpeed)
        .routine("waitFor_Delay_Messange", &GamePlayManager::waitFor_Delay_Messange)
        .routine("waitFor_Delay_Signal_On", &GamePlayManager::waitFor_Delay_Signal_On)
        .routine("waitForLeftHandTutorial", &GamePlayManager::waitForLeftHandTutorial)
        .routine("waitForRightHandTutorial", &GamePlayManager::waitForRightHandTutorial);
    // The member's C++ type decides the call: addInt for Total_Time, addFloat for Train_Slider_Val
    // on the next line. Changing the type of such a member means changing its Watch call too.
    Watch::addInt("GamePlayManager.Total_Time", &GamePlayManager::Total_Time);
    Watch::addFloat("GamePlayManager.Train_Slider_Val", &GamePlayManager::Train_Slider_Val);
    // The three waits are separate routines under separate strings, so one of them can be started
    // or stopped by name without touching the other two.
    Registry::add<TrainDetectingScript>("TrainDetectingScript")
        .field("isStopFlag", &TrainDetectingScript::isStopFlag)
        .routine("waitForHornBtnPulse", &TrainDetectingScript::waitForHornBtnPulse)
        .routine("waitForWiperBtnPulse", &TrainDetectingScript::waitForWiperBtnPulse)
        .routine("waitForTurnGearReset", &TrainDetectingScript::waitForTurnGearReset);
    // GeneralFunctions::bind enters the same strings and members, so a field or command added to
    // one list has to be added to the other for the two to stay alike. "waitForEmargencyBreak" and
    // "Ratedialog" also appear as plain strings in GeneralFunctions.cpp, in kBrakeRoutine and
    // levelCompleted; they must match letter for letter, and the compiler does not check that.
    // loadLoadingNextFrame has no entry because it is started from its routine object.
    Registry::add<GeneralFunctions>("GeneralFunctions")
        .field("popupBG", &GeneralFunctions::popupBG)
        .field("lockLevel", &GeneralFunctions::lockLevel)
        .field("unlockLevel", &GeneralFunctions::unlockLevel)
        .field("starLevel", &GeneralFunctions::starLevel)
        .field("variousTrainCamera", &GeneralFunctions::variousTrainCamera)
        .field("detailsTxt", &GeneralFunctions::detailsTxt)
        .field("changeSoundButtons", &GeneralFunctions::changeSoundButtons)
        .field("levelCompleteStar", &GeneralFunctions::levelCompleteStar)
        .field("loadingSprite", &GeneralFunctions::loadingSprite)
        .field("lightOnOff", &GeneralFunctions::lightOnOff)
        .field("hornSound", &GeneralFunctions::hornSound)
        .field("travelSound", &GeneralFunctions::travelSound)
        .field("breakSound", &GeneralFunctions::breakSound)
        .field("trainBlastSound", &GeneralFunctions::trainBlastSound)
        .field("buttonClip", &GeneralFunctions::buttonClip)
        .field("soundButton", &GeneralFunctions::soundButton)
        .field("musicButton", &GeneralFunctions::musicButton)
        .field("_ratedialog", &GeneralFunctions::_ratedialog)
        .field("fogLight", &GeneralFunctions::fogLight)
        .field("levelStarImg", &GeneralFunctions::levelStarImg)
        .field("loadingImg", &GeneralFunctions::loadingImg)
        .field("lightImg", &GeneralFunctions::lightImg)
        .field("isFirstRight", &GeneralFunctions::isFirstRight)
        .field("isSecondRight", &GeneralFunctions::isSecondRight)
        .field("isFirstLeft", &GeneralFunctions::isFirstLeft)
        .field("isSecondLeft", &GeneralFunctions::isSecondLeft)
        .field("isThirdLeft", &GeneralFunctions::isThirdLeft)
        .field("isThirdRight", &GeneralFunctions::isThirdRight)
        .field("isFourthRight", &GeneralFunctions::isFourthRight)
        .field("cameraCounter", &GeneralFunctions::cameraCounter)
        .field("loadIndex", &GeneralFunctions::loadIndex)
        .field("isBackBtnPressed", &GeneralFunctions::isBackBtnPressed)
        .field("isLightOn", &GeneralFunctions::isLightOn)
        .method("buttonClicked", &GeneralFunctions::buttonClicked)
        .method("Camera_Tunnel_Enter", &GeneralFunctions::Camera_Tunnel_Enter)
        .method("Camera_Tunnel_Exit", &GeneralFunctions::Camera_Tunnel_Exit)
        .method("soundOnOff", &GeneralFunctions::soundOnOff)
        .method("musicOnOff", &GeneralFunctions::musicOnOff)
        .method("buttonSoundOnOff", &GeneralFunctions::buttonSoundOnOff)
        .method("onOffMusicSound", &GeneralFunctions::onOffMusicSound)
        .method("levelCompleted", &GeneralFunctions::levelCompleted)
        .method("gameOver", &GeneralFunctions::gameOver)
        .method("scoreCalculation", &GeneralFunctions::scoreCalculation)
        .method("Business_Calculation", &GeneralFunctions::Business_Calculation)
        .method("nextLeveldetails", &GeneralFunctions::nextLeveldetails)
        .method("levelSelect", &GeneralFunctions::levelSelect)
        .method("loadingSceneLoaded", &GeneralFunctions::loadingSceneLoaded)
        .method("gameExit", &GeneralFunctions::gameExit)
        .method("Interstitial_ADS_Show", &GeneralFunctions::Interstitial_ADS_Show)
        .method("Hide_BannerADS", &GeneralFunctions::Hide_BannerADS)
        .method("Showleaderbord", &GeneralFunctions::Showleaderbord)
        .method("ShowAchievement", &GeneralFunctions::ShowAchievement)
        .routine("waitForEmargencyBreak", &GeneralFunctions::waitForEmargencyBreak)
        .routine("Ratedialog", &GeneralFunctions::Ratedialog);
    // The two method strings are spelled "Distatane", like the members. A button binding or
    // delayed call has to use that spelling to find them.
    Registry::add<Station_Distance_Count>("Station_Distance_Count")
        .field("Station", &Station_Distance_Count::Station)
        .field("Train", &Station_Distance_Count::Train)
        .field("Distance_TXT", &Station_Distance_Count::Distance_TXT)
        .field("distance", &Station_Distance_Count::distance)
        .field("KM_Dist", &Station_Distance_Count::KM_Dist)
        .field("ROUTE_KM_TOTAL", &Station_Distance_Count::ROUTE_KM_TOTAL)
        .field("STATION_KM", &Station_Distance_Count::STATION_KM)
        .field("TEMP_DIST", &Station_Distance_Count::TEMP_DIST)
        .method("Distatane_DIFF", &Station_Distance_Count::Distatane_DIFF)
        .method("Distatane_DIFF_STATION", &Station_Distance_Count::Distatane_DIFF_STATION);
    // Two whole-number values come first, then two floats. They are watched and not entered as
    // fields, so they are not among the values that this list lets a scene set.
    Watch::addInt("Station_Distance_Count.NextStation", &Station_Distance_Count::NextStation);
    Watch::addInt("Station_Distance_Count.TotalStation", &Station_Distance_Count::TotalStation);
    Watch::addFloat("Station_Distance_Count.Current_Dist_KM", &Station_Distance_Count::Current_Dist_KM);
    // GeneralFunctions::levelCompleted reads this value at the end of a route and adds it, as a
    // whole number, to the kilometres of the selected train's quest.
    Watch::addFloat("Station_Distance_Count.TOTAL_Dist", &Station_Distance_Count::TOTAL_Dist);
    Registry::add<Live_Accuracy_CHECK>("Live_Accuracy_CHECK")
        .field("Accuracy_TXT", &Live_Accuracy_CHECK::Accuracy_TXT)
        .field("Accu_FillBar", &Live_Accuracy_CHECK::Accu_FillBar);
    // The field BT_DoubleXP and the method BT_Double_XP differ by one underscore and are separate
    // entries: the first is set from the scene, the second is called. starsForAccuracy, which
    // levelCompleted uses, needs no entry because C++ code calls it directly.
    Registry::add<Complete_Dialog>("Complete_Dialog")
        .field("Fill_Star_Obj", &Complete_Dialog::Fill_Star_Obj)
        .field("BT_DoubleXP", &Complete_Dialog::BT_DoubleXP)
        .method("Star_Calculation", &Complete_Dialog::Star_Calculation)
        .method("BT_Double_XP", &Complete_Dialog::BT_Double_XP)
        .method("BT_Double_XP_Completed", &Complete_Dialog::BT_Double_XP_Completed);
    // "starLevel" is a field string of GeneralFunctions as well. The two do not collide, because a
    // field string belongs to the type in whose chain it stands.
    Registry::add<EarnStarScript>("EarnStarScript")
        .field("totalStar", &EarnStarScript::totalStar)
        .field("starLevel", &EarnStarScript::starLevel)
        .method("starCalculate", &EarnStarScript::starCalculate);
    // progressCounter and signalAnimation are two routines with their own strings, so they can run
    // side by side and be started or stopped apart.
    Registry::add<Loading_Script>("Loading_Script")
        .field("Fill_Bar", &Loading_Script::Fill_Bar)
        .field("counter", &Loading_Script::counter)
        .field("Count_TXT", &Loading_Script::Count_TXT)
        .field("Signal_Raw", &Loading_Script::Signal_Raw)
        .field("Signal_Img", &Loading_Script::Signal_Img)
        .field("sig_index", &Loading_Script::sig_index)
        .field("Tips_TXT", &Loading_Script::Tips_TXT)
        .routine("progressCounter", &Loading_Script::progressCounter)
        .routine("signalAnimation", &Loading_Script::signalAnimation);
    // --- trackside ---
    Registry::add<SignalControlScript>("SignalControlScript")
        .field("signalObject", &SignalControlScript::signalObject)
        .routine("waitForsignalBlink", &SignalControlScript::waitForsignalBlink);
    // SignalControlScript above uses the same routine string. Each belongs to its own type, so
    // starting "waitForsignalBlink" on a RedLight runs the RedLight version.
    Registry::add<RedLight>("RedLight").routine("waitForsignalBlink", &RedLight::waitForsignalBlink);
    // Delay_Msg_False has to stay a routine entry: a plain method entry would not serve code that
    // starts it by name as a coroutine.
    Registry::add<Signal_Notification>("Signal_Notification")
        .field("Notify_Obj", &Signal_Notification::Notify_Obj)
        .routine("Delay_Msg_False", &Signal_Notification::Delay_Msg_False);
    Registry::add<Signal_Missing>("Signal_Missing").field("Green_Light", &Signal_Missing::Green_Light);
    Registry::add<Turn_Signal_Ahead>("Turn_Signal_Ahead")
        .field("Signal", &Turn_Signal_Ahead::Signal)
        .field("Turn_Left", &Turn_Signal_Ahead::Turn_Left)
        .field("Turn_Right", &Turn_Signal_Ahead::Turn_Right);
    // The type string and its field string differ by one underscore, Min_SpeedLimit against
    // Min_Speed_Limit. Scene data must use each in its own place.
    Registry::add<Min_SpeedLimit>("Min_SpeedLimit")
        .field("Min_Speed_Limit", &Min_SpeedLimit::Min_Speed_Limit);
    Registry::add<STARTING_SpeedLimit_MIN_MAX>("STARTING_SpeedLimit_MIN_MAX")
        .field("Speed_Change_Timing", &STARTING_SpeedLimit_MIN_MAX::Speed_Change_Timing)
        .field("Speed_MIN_VAL", &STARTING_SpeedLimit_MIN_MAX::Speed_MIN_VAL)
        .field("Speed_MAX_VAL", &STARTING_SpeedLimit_MIN_MAX::Speed_MAX_VAL);
    // The two calls are entered in different ways: Call_Notify is a plain method for a button or
    // delayed call, while Delay_False is a coroutine that is started by name.
    Registry::add<Speed_Notify>("Speed_Notify")
        .field("Speed_Obj", &Speed_Notify::Speed_Obj)
        .method("Call_Notify", &Speed_Notify::Call_Notify)
        .routine("Delay_False", &Speed_Notify::Delay_False);
    // The type string is used in C++ too: GeneralFunctions::hideBonusPopups addresses
    // "AccuracyPlus_HornBT" by name. The strings "HornPress_Acuuracy" and "Acuuracy_Plus" repeat
    // the spelling of the members, and bindings have to do the same.
    Registry::add<AccuracyPlus_HornBT>("AccuracyPlus_HornBT")
        .field("Accuracy_Inc_Anim", &AccuracyPlus_HornBT::Accuracy_Inc_Anim)
        .method("HornPress_Acuuracy", &AccuracyPlus_HornBT::HornPress_Acuuracy)
        .routine("Acuuracy_Plus", &AccuracyPlus_HornBT::Acuuracy_Plus);
    // hideBonusPopups in GeneralFunctions also addresses this type by its string, so a change of
    // "Wiper_On_Off" has to be made there as well.
    Registry::add<Wiper_On_Off>("Wiper_On_Off")
        .field("Wiper1", &Wiper_On_Off::Wiper1)
        .field("Wiper2", &Wiper_On_Off::Wiper2)
        .field("wiper_Img", &Wiper_On_Off::wiper_Img)
        .field("Bonus_Inc_Anim", &Wiper_On_Off::Bonus_Inc_Anim)
        .method("BT_wiper", &Wiper_On_Off::BT_wiper)
        .method("RainBonus", &Wiper_On_Off::RainBonus)
        .routine("Bonus_Plus", &Wiper_On_Off::Bonus_Plus);
    // wiper_start goes to the Watch list and not into the chain above, so a scene does not set it
    // through this entry.
    Watch::addInt("Wiper_On_Off.wiper_start", &Wiper_On_Off::wiper_start);
    Registry::add<Rain_StartStop>("Rain_StartStop")
        .field("Rain_START", &Rain_StartStop::Rain_START)
        .field("Rain_STOP", &Rain_StartStop::Rain_STOP)
        .field("Rain_Particle_Obj", &Rain_StartStop::Rain_Particle_Obj);
    Registry::add<Crossing_animation>("Crossing_animation")
        .field("Crossing_Ani_Obj", &Crossing_animation::Crossing_Ani_Obj)
        .field("Crossing_Ani_Obj2", &Crossing_animation::Crossing_Ani_Obj2);
    // Tunnel_Enter and Tunnel_Exit are fields here. The calls that switch the view are
    // Camera_Tunnel_Enter and Camera_Tunnel_Exit in the GeneralFunctions entry.
    Registry::add<Tunnel_Camera>("Tunnel_Camera")
        .field("Tunnel_Enter", &Tunnel_Camera::Tunnel_Enter)
        .field("Tunnel_Exit", &Tunnel_Camera::Tunnel_Exit);
    Registry::add<ExtraCamera_View>("ExtraCamera_View")
        .field("START", &ExtraCamera_View::START)
        .field("STOP", &ExtraCamera_View::STOP)
        .field("Camera_Obj", &ExtraCamera_View::Camera_Obj);
    Registry::add<Train_NextStation>("Train_NextStation")
        .field("StopHERE_OBJ", &Train_NextStation::StopHERE_OBJ);
    // --- menus ---
    Registry::add<TextLabelUpdateScript>("TextLabelUpdateScript");
    // This entry and the one before it carry a type name alone. That is enough for a scene file to
    // put the type on an object; there are no values to set and no calls to bind.
    Registry::add<Calculated_TEXT_Lable>("Calculated_TEXT_Lable");
    // --- presentation ---
}

} // namespace lp
