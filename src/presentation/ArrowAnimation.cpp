/*
 * Steps a frame index on a timer and shows the matching material in one renderer slot. The routine
 * changes only CC and restarts itself by name, while Start and Update call apply, which copies the
 * renderer's material list, swaps the one slot and sets the list back.
 */
#include "presentation/ArrowAnimation.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Registry.h"

void ArrowAnimation::Start() {
    if (NEW_Matirial.empty())
        lp::log::warn("ArrowAnimation on '" + gameObject().name() + "': no frames in NEW_Matirial");
    apply();
    StartCoroutine("ChangeArrow_Texture");
}

void ArrowAnimation::OnEnable() {
    // Hiding the object stopped the cycle; the first showing is begun by Start.
    if (started() && !isRoutineRunning("ChangeArrow_Texture")) StartCoroutine("ChangeArrow_Texture");
}

void ArrowAnimation::Update() {
    apply();
}

void ArrowAnimation::apply() {
    lp::Renderer* r = gameObject().getComponent<lp::Renderer>();
    if (!r || NEW_Matirial.empty() || Matirial_POS < 0) return;
    mats = r->getMaterials();
    if (static_cast<size_t>(Matirial_POS) >= mats.size()) return; // no such slot on this arrow
    // The modulo keeps the index inside the list even if it has shrunk since CC last moved: CC 3
    // with 2 frames shows frame 1.
    mats[static_cast<size_t>(Matirial_POS)] = NEW_Matirial[static_cast<size_t>(CC) % NEW_Matirial.size()];
    r->setMaterials(mats);
}

lp::Routine ArrowAnimation::ChangeArrow_Texture() {
    co_await lp::WaitForSeconds(0.2);
    // The cast comes before the subtraction, so an empty list gives -1 and CC stays 0.
    if (CC < static_cast<int>(NEW_Matirial.size()) - 1)
        ++CC;
    else
        CC = 0;
    StartCoroutine("ChangeArrow_Texture");
}

// ---- Scene binding ----

void ArrowAnimation::bind() {
    using A = ArrowAnimation;
    lp::Registry::add<A>("ArrowAnimation")
        .field("NEW_Matirial", &A::NEW_Matirial)
        .field("Matirial_POS", &A::Matirial_POS)
        .routine("ChangeArrow_Texture", &A::ChangeArrow_Texture);
}
