/*
 * Puts one livery material into one slot of the model's renderer at start, taking the saved train
 * choice or, for an extra engine, a random one.
 */
#include "presentation/Texture_Change.h"

#include <random>
#include <string>

#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "state/Keys.h"

void Texture_Change::Start() {
    int train = lp::PlayerPrefs::GetInt(Keys::SELECTED_TRAIN);
    // A stored 0 counts as the first livery.
    if (train == 0) train = 1;
    if (Extra_Engine) {
        if (draw) {
            train = draw(1, 4);
        } else {
            static std::mt19937 rng{std::random_device{}()};
            // Both ends are included, so this gives 1, 2 or 3; the draw replaces the saved choice
            // for this object without saving it.
            train = std::uniform_int_distribution<int>(1, 3)(rng);
        }
    }
    auto* r = gameObject().getComponent<lp::Renderer>();
    if (!r) return;
    mats = r->getMaterials();
    // A livery or slot the scene does not have leaves the model as it is.
    if (train < 1 || train > static_cast<int>(NEW_Matirial.size()) || Matirial_POS < 0 ||
        Matirial_POS >= static_cast<int>(mats.size())) {
        lp::log::warn("Texture_Change on '" + gameObject().name() + "': no livery " + std::to_string(train) +
                      " for material slot " + std::to_string(Matirial_POS));
        return;
    }
    // Liveries count from 1 and the list from 0, so train 2 takes entry 1. The other slots go back
    // unchanged.
    mats[Matirial_POS] = NEW_Matirial[train - 1];
    r->setMaterials(mats);
}

// ---- Scene binding ----

void Texture_Change::bind() {
    lp::Registry::add<Texture_Change>("Texture_Change")
        .field("NEW_Matirial", &Texture_Change::NEW_Matirial)
        .field("Matirial_POS", &Texture_Change::Matirial_POS)
        .field("Extra_Engine", &Texture_Change::Extra_Engine);
}
