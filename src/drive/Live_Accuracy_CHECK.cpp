#include "drive/Live_Accuracy_CHECK.h"

#include <string>

#include "platform/Widgets.h"
#include "state/GameManager.h"

void Live_Accuracy_CHECK::Update() {
    if (Accuracy_TXT) Accuracy_TXT->text = std::to_string(GameManager::accuracy) + "%";
    if (Accu_FillBar) Accu_FillBar->setFillAmount(static_cast<float>(GameManager::accuracy) / 100.0f);
}
