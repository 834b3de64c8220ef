/*
 * Finds an X input slave pointer that carries the constant deceleration property, then reads and
 * writes that property and the acceleration profile property, plus the core pointer acceleration.
 * The constructor opens its own display, interns both property atoms and keeps the first matching
 * device. Every value travels as one raw 32-bit item: a float typed FLOAT for the deceleration, an
 * int32 typed INTEGER for the profile. Each write syncs, so a read right after it sees the new
 * value.
 */
#include "integration/XServerPointer.h"

#include <X11/Xatom.h>
#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

XServerPointer::XServerPointer() {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) return;
    atom_ = XInternAtom(display_, "Device Accel Constant Deceleration", False);
    profileAtom_ = XInternAtom(display_, "Device Accel Profile", False);
    int count = 0;
    XIDeviceInfo* info = XIQueryDevice(display_, XIAllDevices, &count);
    // The loop ends at the first slave pointer listing the deceleration atom, because setting
    // device_ fails the condition.
    for (int i = 0; i < count && device_ < 0; ++i) {
        if (info[i].use != XISlavePointer) continue;
        int n = 0;
        Atom* atoms = XIListProperties(display_, info[i].deviceid, &n);
        if (atoms != nullptr && std::find(atoms, atoms + n, atom_) != atoms + n) device_ = info[i].deviceid;
        if (atoms != nullptr) XFree(atoms);
    }
    if (info != nullptr) XIFreeDeviceInfo(info);
}

XServerPointer::~XServerPointer() {
    if (display_ != nullptr) XCloseDisplay(display_);
}

// The three values are the numerator, the denominator and the threshold of the core pointer
// acceleration.
std::array<int, 3> XServerPointer::CoreAcceleration() const {
    std::array<int, 3> a{};
    XGetPointerControl(display_, &a[0], &a[1], &a[2]);
    return a;
}

namespace {

// The one 32-bit item of a device property, as its bytes; false when it cannot be read.
bool ReadItem(Display* d, int device, Atom atom, void* out) {
    // Asks for one 32-bit unit and accepts only format 32 with exactly one item. The raw bytes are
    // copied, so a float or an int32 gets its exact bit pattern. The data is freed even when the
    // check fails.
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool ok = XIGetProperty(d, device, atom, 0, 1, False, AnyPropertyType, &type, &format, &items,
                                  &after, &data) == Success &&
                    format == 32 && items == 1;
    if (ok) std::memcpy(out, data, 4);
    if (data != nullptr) XFree(data);
    return ok;
}

void WriteItem(Display* d, int device, Atom atom, Atom type, const void* value) {
    unsigned char bytes[4];
    std::memcpy(bytes, value, sizeof bytes);
    XIChangeProperty(d, device, atom, type, 32, XIPropModeReplace, bytes, 1);
    // Syncing waits until the server has applied the change before the caller reads it back.
    XSync(d, False);
}

}  // namespace

float XServerPointer::Deceleration() const {
    float value = 0.0f;
    // The result is 0 when the property cannot be read.
    ReadItem(display_, device_, atom_, &value);
    return value;
}

void XServerPointer::SetDeceleration(float value) {
    WriteItem(display_, device_, atom_, XInternAtom(display_, "FLOAT", False), &value);
}

int XServerPointer::Profile() const {
    // The result stays 99 when the read fails.
    int32_t value = 99;
    ReadItem(display_, device_, profileAtom_, &value);
    return value;
}

void XServerPointer::SetProfile(int value) {
    // Narrowed to int32_t so that the four copied bytes are the whole value.
    const int32_t v = value;
    WriteItem(display_, device_, profileAtom_, XA_INTEGER, &v);
}
