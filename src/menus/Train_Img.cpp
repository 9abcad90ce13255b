#include "menus/Train_Img.h"

#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"
#include "state/GameManager.h"

void Train_Img::Start() {
    showLevelPicture();
}

void Train_Img::Update() {
    showLevelPicture();
}

void Train_Img::showLevelPicture() {
    auto* image = gameObject().getComponent<lp::Image>();
    const int level = GameManager::levelNo;
    // A level without a picture of its own keeps the one shown.
    if (!image || level < 0 || static_cast<size_t>(level) >= Train_Engine_IMG.size()) return;
    image->sprite = Train_Engine_IMG[static_cast<size_t>(level)];
}

// ---- Scene binding ----

void Train_Img::bind() {
    lp::Registry::add<Train_Img>("Train_Img").field("Train_Engine_IMG", &Train_Img::Train_Engine_IMG);
}
