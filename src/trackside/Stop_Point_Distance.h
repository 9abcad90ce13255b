#pragma once
// Stop_Point_Distance: the HUD's distance to the next stopping point. While the train closes
// on a stopping zone ("TrainEndPoint") it shows "STOP IN 240 m" (real metres, to the zone's
// near end, in steps of 10 m) once it is nearer than Show_Within_M or Show_Within_Units,
// whichever reaches further (on a compressed route 600 m go by in a second or two, too late to
// brake; the scene units keep the warning as early as the station's own announcement); inside
// the zone it turns
// green and reads "IN STOP ZONE". Far off, and once the train has left the zone behind, the
// label and its plate are hidden. The object carries the label (and may carry a plate Image).
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Object.h"

namespace lp {
class Label;
class Image;
} // namespace lp

class Stop_Point_Distance : public lp::ComponentOf<Stop_Point_Distance, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    lp::GameObject* Train = nullptr; // the lead train (its trigger volume is measured)
    float Show_Within_M = 600;       // real metres before the zone at which the distance comes up ...
    float Show_Within_Units = 150;   // ... or scene units, whichever is further
    // Scene units per km of the route; 0: the distance counter's scale of the current stretch.
    float Units_Per_Km = 0;

    void Start() override;
    void Update() override;

    // What the label shows now ("" while hidden), for tests and the trace.
    const std::string& shown() const { return shown_; }

  private:
    void show(const std::string& text, bool inside);
    float unitsPerKm() const;

    lp::Label* label_ = nullptr;
    lp::Image* plate_ = nullptr;
    std::vector<lp::ObjectRef> zones_; // the scene's stopping zones, found at the start
    std::string shown_;
};
