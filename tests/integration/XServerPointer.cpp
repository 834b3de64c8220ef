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

std::array<int, 3> XServerPointer::CoreAcceleration() const {
    std::array<int, 3> a{};
    XGetPointerControl(display_, &a[0], &a[1], &a[2]);
    return a;
}

float XServerPointer::Deceleration() const {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    float value = 0.0f;
    if (XIGetProperty(display_, device_, atom_, 0, 1, False, AnyPropertyType, &type, &format, &items, &after,
                      &data) == Success &&
        format == 32 && items == 1) {
        std::memcpy(&value, data, sizeof value);
    }
    if (data != nullptr) XFree(data);
    return value;
}

void XServerPointer::SetDeceleration(float value) {
    unsigned char bytes[4];
    std::memcpy(bytes, &value, sizeof bytes);
    XIChangeProperty(display_, device_, atom_, XInternAtom(display_, "FLOAT", False), 32, XIPropModeReplace,
                     bytes, 1);
    XSync(display_, False);
}

int XServerPointer::Profile() const {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    int32_t value = 99;
    if (XIGetProperty(display_, device_, profileAtom_, 0, 1, False, AnyPropertyType, &type, &format, &items,
                      &after, &data) == Success &&
        format == 32 && items == 1) {
        std::memcpy(&value, data, sizeof value);
    }
    if (data != nullptr) XFree(data);
    return value;
}

void XServerPointer::SetProfile(int value) {
    const int32_t v = value;
    unsigned char bytes[4];
    std::memcpy(bytes, &v, sizeof bytes);
    XIChangeProperty(display_, device_, profileAtom_, XA_INTEGER, 32, XIPropModeReplace, bytes, 1);
    XSync(display_, False);
}
