/*
 * Defaults for a delegate that overrides nothing: both questions are answered yes, and the three
 * notifications do nothing.
 */
#include "app/shell/widgets/InputFieldDelegate.h"

bool InputFieldDelegate::textShouldBeginEditing(InputField *)
{
    return true;
}

bool InputFieldDelegate::textShouldEndEditing(InputField *)
{
    return true;
}

void InputFieldDelegate::textDidBeginEditing(InputField *) {}

void InputFieldDelegate::textDidEndEditing(InputField *) {}

void InputFieldDelegate::textDidChange(InputField *) {}
