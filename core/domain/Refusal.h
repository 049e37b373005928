#pragma once

#include "Prompter.h"

// A command's answer when it wrote nothing because the input or the stored state does not allow it:
// the message to show and the field of the window that gets the focus afterwards. `Field` is the
// store's own list of fields; its `None` puts the focus nowhere.
template <typename Field>
struct FieldRefusal {
    Prompter::Message message;
    Field focus = Field::None;
    bool select = false; // select the text of the focused box
};
