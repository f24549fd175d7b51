#pragma once
// Hears the editing of InputFields; one owner may serve many fields, told
// apart by the field passed along. Every operation is optional.

class InputField;

class InputFieldDelegate {
public:
    virtual ~InputFieldDelegate() = default;
    // Asked before the first change of an editing session; false refuses it.
    virtual bool textShouldBeginEditing(InputField *field);
    // Asked before a session ends (Return, focus leaving); false keeps it.
    virtual bool textShouldEndEditing(InputField *field);
    virtual void textDidBeginEditing(InputField *field);
    virtual void textDidEndEditing(InputField *field);
    virtual void textDidChange(InputField *field);
};
