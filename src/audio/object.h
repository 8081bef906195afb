#pragma once
// The message texts of the audio components, the base object with its update count and change
// handler, and the base component with its designing state. Main thread only: OnChange runs on the
// thread that makes the change.

#include <functional>
#include <string>

#include <QObject>

namespace cantrevo {

// Numbers of the message texts that the audio components show.
enum MMMessage : int {
    msgUnknown = 6,
    msgChangeWhileOpen = 60,
    msgInvalidDeviceId = 61,
    msgInvalidWaveFormat = 62,
    msgHeaderMemory = 64,
    msgCantPlayFormat = 70,
    msgUnableToStart = 80,
    msgErrorFilling = 81,
    msgUnknownError = 86,
    msgCantCreateThread = 88,
    msgInvalidFormat = 89,
    msgErrorReading = 130,
    msgInvalidWaveFile = 133,
    msgInvalidParam = 134,
    msgIOBuffer = 137,
    msgUnableToOpen = 138,
    msgUnableToCreate = 139,
    msgUnableToConvert = 142,
    msgConversionAborted = 143,
    msgNotValidForConversion = 144,
    msgErrorSeeking = 147,
    msgNoDevice = 161,
    msgUnableToOpenDevice = 162,
    msgUnableToCloseDevice = 163,
};

// Message n of the audio components (n taken as an unsigned 16-bit number); empty when there is none.
std::string MMLoadStr(int n);

// An update bracket (BeginUpdate ... EndUpdate) holds back OnChange and sends one notice when the
// outermost bracket closes, whether or not anything changed.
class MMObject {
public:
    using ChangeHandler = std::function<void(MMObject& sender)>;

    MMObject() = default;
    MMObject(const MMObject&) = delete;
    MMObject& operator=(const MMObject&) = delete;
    virtual ~MMObject() = default;

    // Takes over the state of source; objects that cannot take it over throw std::invalid_argument.
    virtual void Assign(const MMObject& source);

    void BeginUpdate();
    void EndUpdate();
    int updateCount() const { return updateCount_; }

    // Fires OnChange with this object as sender, unless an update bracket is open.
    virtual void Changed();

    // One handler, may be unset.
    ChangeHandler OnChange;

protected:
    // Called when the outermost bracket opens (true) and closes (false); false sends Changed.
    virtual void SetUpdating(bool updating);

private:
    int updateCount_ = 0;
};

// Base of the audio components; a component owns the components it is the parent of and frees them
// with itself.
class MMComponent : public QObject {
    Q_OBJECT
public:
    explicit MMComponent(QObject* owner = nullptr) : QObject(owner) {}

    bool designing() const { return designing_; }
    // Sets or clears the designing state of this component and, in turn, of every component it owns.
    virtual void ChangeDesigning(bool value);

private:
    bool designing_ = false;
};

// Base of the audio chain components.
class MMNonVisualComponent : public MMComponent {
    Q_OBJECT
public:
    using MMComponent::MMComponent;
};

} // namespace cantrevo
