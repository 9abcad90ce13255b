#pragma once
// Train_Img: a picture that shows the train of the selected level, from one picture per level.
#include <string>
#include <vector>

#include "platform/Behaviour.h"

class Train_Img : public lp::ComponentOf<Train_Img, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    std::vector<std::string> Train_Engine_IMG; // picture names, index = level number

    void Start() override;
    void Update() override;

  private:
    void showLevelPicture();
};
