#pragma once

#include "Prompter.h"

#include <type_traits>

// A command's answer when it wrote nothing because the input or the stored state does not allow it:
// the message to show and the field of the window that gets the focus afterwards. `Field` is the
// store's own list of fields, whose `None` puts the focus nowhere, or a field's name, empty for none.
template <typename Field> struct FieldRefusal {
    static Field noField()
    {
        if constexpr (std::is_enum_v<Field>)
            return Field::None;
        else
            return Field();
    }

    Prompter::Message message;
    Field focus = noField();
    bool select = false; // select the text of the focused box
};
