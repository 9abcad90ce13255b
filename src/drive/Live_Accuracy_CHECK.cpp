/*
 * Polls GameManager::accuracy on every Update and shows it as text and as a bar, keeping no copy
 * of the value.
 */
#include "drive/Live_Accuracy_CHECK.h"

#include <string>

#include "platform/Registry.h"
#include "platform/Widgets.h"
#include "state/GameManager.h"

void Live_Accuracy_CHECK::Update() {
    if (Accuracy_TXT) Accuracy_TXT->text = std::to_string(GameManager::accuracy) + "%";
    // The bar takes a fraction, so an accuracy of 87 becomes 0.87.
    if (Accu_FillBar) Accu_FillBar->setFillAmount(static_cast<float>(GameManager::accuracy) / 100.0f);
}

// ---- Scene binding ----

void Live_Accuracy_CHECK::bind() {
    lp::Registry::add<Live_Accuracy_CHECK>("Live_Accuracy_CHECK")
        .field("Accuracy_TXT", &Live_Accuracy_CHECK::Accuracy_TXT)
        .field("Accu_FillBar", &Live_Accuracy_CHECK::Accu_FillBar);
}
