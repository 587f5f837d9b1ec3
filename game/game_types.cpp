/*
 * Ties the game's component classes and enum values to the names they are registered under.
 * RegisterGameTypes is the entry: it passes its registry to RegisterScreenTypes for the screens
 * around play and their widgets, then adds a content rule, the other enums and the remaining
 * components. Components go into the registry passed in, while the enum calls take no registry. A
 * new component class needs a line of its own in one of the two functions to be registered here.
 */
#include "game/game_types.h"

#include "game/content_needs.h"
#include "game/economy/button_debug_add_money.h"
#include "game/economy/button_shop_skin.h"
#include "game/economy/button_upgrade_system.h"
#include "game/economy/container_money_info.h"
#include "game/economy/level_end_buttons.h"
#include "game/economy/level_end_multiply_collected_money_screen.h"
#include "game/economy/level_end_unlock_screen.h"
#include "game/economy/m_money.h"
#include "game/economy/m_skin.h"
#include "game/economy/m_upgrade.h"
#include "game/flow/dont_destroy.h"
#include "game/flow/game_manager.h"
#include "game/flow/m_config.h"
#include "game/flow/m_data.h"
#include "game/flow/m_level.h"
#include "game/flow/m_level_loader.h"
#include "game/flow/m_observer.h"
#include "game/flow/unlock_system_data.h"
#include "game/gameplay/camera_follow.h"
#include "game/gameplay/collectible_character.h"
#include "game/gameplay/hazard.h"
#include "game/gameplay/launch.h"
#include "game/gameplay/player_controller.h"
#include "game/gameplay/player_follower_camera_target.h"
#include "game/gameplay/state_text_feedback.h"
#include "game/gameplay/track_coin.h"
#include "game/services/m_ab.h"
#include "game/services/m_ads.h"
#include "game/services/m_audio.h"
#include "game/services/m_haptic.h"
#include "game/services/m_quality.h"
#include "game/ui/navigation/m_menu.h"
#include "game/ui/navigation/transitions.h"
#include "game/ui/navigation/ui_manager.h"
#include "game/ui/screens/complete_menu_screen.h"
#include "game/ui/screens/empty_screen.h"
#include "game/ui/screens/example_menu_screen.h"
#include "game/ui/screens/example_popup_screen.h"
#include "game/ui/screens/fail_menu_screen.h"
#include "game/ui/screens/game_screen.h"
#include "game/ui/screens/main_menu_screen.h"
#include "game/ui/screens/settings_screen.h"
#include "game/ui/screens/settings_shop.h"
#include "game/ui/widgets/activate_if_platform.h"
#include "game/ui/widgets/button_gdpr.h"
#include "game/ui/widgets/canvas_scaler_extension.h"
#include "game/ui/widgets/container_level_info.h"
#include "game/ui/widgets/debug_container.h"
#include "game/ui/widgets/game_event_buttons.h"
#include "game/ui/widgets/rewarded_buttons.h"
#include "game/ui/widgets/screen_buttons.h"
#include "game/ui/widgets/screen_name.h"
#include "game/ui/widgets/slider_toogle.h"
#include "game/ui/widgets/slider_view.h"
#include "game/ui/widgets/tutorial_areas.h"

namespace game {

namespace {
// The screens around play and the widgets placed on them.
void RegisterScreenTypes(engine::Registry& r) {
  using engine::RuntimePlatform;
  // The enum belongs to the engine, but the game supplies the names. These six values are the ones
  // named here: three desktop systems, two mobile ones and the web.
  engine::RegisterEnum<RuntimePlatform>({{"LinuxPlayer", RuntimePlatform::LinuxPlayer},
                                         {"WindowsPlayer", RuntimePlatform::WindowsPlayer},
                                         {"OSXPlayer", RuntimePlatform::OSXPlayer},
                                         {"Android", RuntimePlatform::Android},
                                         {"IPhonePlayer", RuntimePlatform::IPhonePlayer},
                                         {"WebGLPlayer", RuntimePlatform::WebGLPlayer}});
  // The string is a literal, not derived from the class, so renaming the class alone leaves the
  // registered name unchanged.
  r.Add<MainMenuScreen>("MainMenuScreen");
  r.Add<GameScreen>("GameScreen");
  r.Add<CompleteMenuScreen>("CompleteMenuScreen");
  r.Add<FailMenuScreen>("FailMenuScreen");
  r.Add<SettingsScreen>("SettingsScreen");
  r.Add<SettingsShop>("SettingsShop");
  // The buttons run in alphabetical order down to Button_StartWithPlusXXItems, which makes a
  // missing or doubled one easy to spot. The upgrade, level-end and skin buttons are added in
  // RegisterGameTypes instead.
  r.Add<Button_BackScreen>("Button_BackScreen");
  r.Add<Button_Continue>("Button_Continue");
  r.Add<Button_DebugAddMoney>("Button_DebugAddMoney");
  r.Add<Button_DebugGameComplete>("Button_DebugGameComplete");
  r.Add<Button_DebugGameFail>("Button_DebugGameFail");
  r.Add<Button_GDPR>("Button_GDPR");
  r.Add<Button_NextLevel>("Button_NextLevel");
  r.Add<Button_Retry>("Button_Retry");
  r.Add<Button_RewardedCancelled>("Button_RewardedCancelled");
  r.Add<Button_RewardedWatched>("Button_RewardedWatched");
  r.Add<Button_Settings>("Button_Settings");
  r.Add<Button_Shop>("Button_Shop");
  r.Add<Button_StartGame>("Button_StartGame");
  r.Add<Button_StartWithPlusXXItems>("Button_StartWithPlusXXItems");
  r.Add<Container_LevelInfo>("Container_LevelInfo");
  // Declared among the economy headers, like Button_DebugAddMoney, but registered with the other
  // widgets.
  r.Add<Container_MoneyInfo>("Container_MoneyInfo");
  r.Add<Container_TutorialDragToPlay>("Container_TutorialDragToPlay");
  r.Add<Container_TutorialSwipeToPlay>("Container_TutorialSwipeToPlay");
  r.Add<ScreenName>("ScreenName");
  // Toogle is spelt this way in both class and string; correcting one alone would make them
  // differ.
  r.Add<SliderToogleSoundFX>("SliderToogleSoundFX");
  r.Add<SliderToogleMusic>("SliderToogleMusic");
  r.Add<SliderToogleVibration>("SliderToogleVibration");
  r.Add<SliderView>("SliderView");
  r.Add<CanvasScalerExtension>("CanvasScalerExtension");
  r.Add<ActivateIfPlatform>("ActivateIfPlatform");
  r.Add<DebugContainer>("DebugContainer");
}
}  // namespace

void RegisterGameTypes(engine::Registry& r) {
  RegisterScreenTypes(r);
  // The check is handed over as a function and is not called here. Manager::Need relies on the
  // content checks to refuse scenes that lack a needed manager; MissingManager is left for content
  // that arrived another way.
  r.AddContentRule("game needs", CheckContentNeeds);
  using engine::RegisterEnum;
  // None is named as well, so the default of M_Config::TutorialType has a name too. The pairs are
  // written out by hand: an enumerator added to the enum later needs its own pair here.
  RegisterEnum<Tutorial_Type>({{"None", Tutorial_Type::None},
                               {"DragToPlay", Tutorial_Type::DragToPlay},
                               {"SwipeToPlay", Tutorial_Type::SwipeToPlay}});
  RegisterEnum<AB>(
      {{"Control", AB::Control}, {"ChildCount", AB::ChildCount}, {"Optimized", AB::Optimized}});
  RegisterEnum<PlayerAnimatorState>({{"Idle", PlayerAnimatorState::Idle},
                                     {"Walk", PlayerAnimatorState::Walk},
                                     {"Win", PlayerAnimatorState::Win},
                                     {"Lose", PlayerAnimatorState::Lose}});
  r.Add<CameraFollow>("CameraFollow");
  r.Add<CameraTargetBehaviour>("CameraTargetBehaviour");
  r.Add<FinishCameraMove>("FinishCameraMove");
  r.Add<CollectibleCharacter>("CollectibleCharacter");
  r.Add<Hazard>("Hazard");
  r.Add<DontDestroy>("DontDestroy");
  r.Add<EmptyScreen>("EmptyScreen");
  r.Add<ExampleMenuScreen>("ExampleMenuScreen");
  r.Add<ExamplePopupScreen>("ExamplePopupScreen");
  // Asdf is an enumerator like the other two, so it is named with them; dropping the pair would
  // leave that value without a name.
  RegisterEnum<UpgradeType>(
      {{"Speed", UpgradeType::Speed}, {"Power", UpgradeType::Power}, {"Asdf", UpgradeType::Asdf}});
  r.Add<Button_UpgradeSystem>("Button_UpgradeSystem");
  // The level-end types come in two groups: two buttons for multiplying the collected money and
  // three for the unlock. Their two screens are added further down, after the skin types.
  r.Add<Button_LevelEndMultiplyCollectedMoney_Claim>("Button_LevelEndMultiplyCollectedMoney_Claim");
  r.Add<Button_LevelEndMultiplyCollectedMoney_LoseIt>(
      "Button_LevelEndMultiplyCollectedMoney_LoseIt");
  r.Add<Button_LevelEndUnlock_FillFaster>("Button_LevelEndUnlock_FillFaster");
  r.Add<Button_LevelEndUnlock_NextLevel>("Button_LevelEndUnlock_NextLevel");
  r.Add<Button_LevelEndUnlock_NoThanks>("Button_LevelEndUnlock_NoThanks");
  r.Add<M_Upgrade>("M_Upgrade");
  r.Add<M_Skin>("M_Skin");
  r.Add<Button_ShopSkin>("Button_ShopSkin");
  r.Add<SkinHat>("SkinHat");
  r.Add<LevelEndMultiplyCollectedMoneyScreen>("LevelEndMultiplyCollectedMoneyScreen");
  r.Add<LevelEndUnlockScreen>("LevelEndUnlockScreen");
  // Besides the type, one member function is registered by name. The string and the member pointer
  // are separate, so renaming ChangeAB in the class does not change the registered name.
  r.Add<M_AB>("M_AB").Method("ChangeAB", &M_AB::ChangeAB);
  r.Add<M_Ads>("M_Ads");
  r.Add<M_Audio>("M_Audio");
  // Four member functions are chained onto the one Add, each under its own name. The spellings
  // HapticToogle and ConfetiHit are those of the class.
  r.Add<M_Haptic>("M_Haptic")
      .Method("HapticToogle", &M_Haptic::HapticToogle)
      .Method("ButtonClick", &M_Haptic::ButtonClick)
      .Method("ConfetiHit", &M_Haptic::ConfetiHit)
      .Method("ImpactFeedbackLight", &M_Haptic::ImpactFeedbackLight);
  r.Add<GameManager>("GameManager");
  // Tutorial_Type, the type of one of its fields, has been given its names further up, before this
  // type is added.
  r.Add<M_Config>("M_Config");
  r.Add<M_Data>("M_Data");
  r.Add<M_Level>("M_Level");
  // Its Describe carries a Validate step, so a loop start outside the scene range is faulted when
  // the content is checked, for example 5 with 5 scenes.
  r.Add<M_LevelLoader>("M_LevelLoader");
  r.Add<M_Menu>("M_Menu");
  r.Add<M_Money>("M_Money");
  r.Add<Launch>("Launch");
  r.Add<PlayerCharacter>("PlayerCharacter");
  r.Add<PlayerController>("PlayerController");
  r.Add<PlayerFollowerCameraTarget>("PlayerFollowerCameraTarget");
  r.Add<StateTextFeedback>("StateTextFeedback");
  r.Add<TestRandomPosition>("TestRandomPosition");
  r.Add<TrackCoin>("TrackCoin");
  // Added in its own right because it is a component. Its items, UnlockAssets, are plain values
  // without a line here; they are read through their ValueCodec.
  r.Add<UnlockSystemData>("UnlockSystemData");
  // The type name and the object name are separate: the component is registered as M_Observer,
  // while M_Observer::I() looks for an object named "M_Game".
  r.Add<M_Observer>("M_Observer");
  r.Add<M_Quality>("M_Quality");
  r.Add<UIManager>("UIManager");
  r.Add<LevelCurtain>("LevelCurtain");
}

}  // namespace game
