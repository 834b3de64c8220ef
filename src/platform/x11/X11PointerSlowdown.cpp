/*
 * Slows every enabled slave pointer by ratio_ through XInput2 device properties, on a connection
 * of its own. For each pointer SlowDevice reads either the libinput speed and profile or the
 * server's constant deceleration and profile, records the originals in the shared Saved and then
 * writes slowed values; when no pointer could be slowed, SlowAll falls back to the server's core
 * pointer acceleration. Hierarchy events slow pointers added later and forget removed ones. Saved
 * is also listed, weakly, in a process-wide list, so RestoreSlowedPointers can write everything
 * back over a fresh connection; the destructor does the same over its own, and Saved lets only the
 * first of these run.
 */
#include "platform/x11/X11PointerSlowdown.h"

#include <X11/Xatom.h>
#include <X11/extensions/XInput2.h>
#include <QSocketNotifier>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>

#include "platform/x11/XConnection.h"

namespace platform {
namespace {

constexpr const char* kLibinputSpeed = "libinput Accel Speed";
constexpr const char* kLibinputProfile = "libinput Accel Profile Enabled";
constexpr const char* kLibinputProfiles = "libinput Accel Profiles Available";
constexpr const char* kDeceleration = "Device Accel Constant Deceleration";
constexpr const char* kAccelProfile = "Device Accel Profile";
constexpr int32_t kNoAcceleration = -1;  // the server's profile that moves the pointer as the device does
constexpr const char* kXtestDevice = "XTEST Device";

// A device property as the server returned it: items counts items, bytes holds them in their own
// width.
struct Property {
    Atom atom = None;
    Atom type = None;
    int format = 0;
    int items = 0;
    std::vector<unsigned char> bytes;

    float FloatAt(int i) const {
        float f = 0.0f;
        // A non-32-bit property or an index past the items reads as 0.
        if (format == 32 && i < items) std::memcpy(&f, bytes.data() + 4 * i, 4);
        return f;
    }
};

struct SavedDevice {
    int id = 0;
    std::vector<Property> properties;  // in the order written; put back in reverse
};

struct CoreAcceleration {
    int numerator = 1, denominator = 1, threshold = 0;
};

// Asks for at most 256 units from offset 0; a failed request, a missing property (type None) or an
// unknown format gives no value.
std::optional<Property> ReadProperty(Display* d, int device, Atom atom) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XIGetProperty(d, device, atom, 0, 256, False, AnyPropertyType, &type, &format, &items, &after,
                      &data) != Success) {
        return std::nullopt;
    }
    std::optional<Property> p;
    if (type != None && (format == 8 || format == 16 || format == 32)) {
        p = Property{atom, type, format, static_cast<int>(items), {}};
        // XInput2 hands items in their own size, not widened to long as core properties are.
        p->bytes.assign(data, data + items * static_cast<unsigned long>(format / 8));
    }
    if (data != nullptr) XFree(data);
    return p;
}

void WriteProperty(Display* d, int device, const Property& p) {
    XIChangeProperty(d, device, p.atom, p.type, p.format, XIPropModeReplace,
                     const_cast<unsigned char*>(p.bytes.data()), p.items);
}

Property WithFloat(Property p, float value) {
    // Only the first item is replaced; a property that is not 32-bit or has no items comes back
    // unchanged.
    if (p.format == 32 && p.items >= 1) std::memcpy(p.bytes.data(), &value, 4);
    return p;
}

std::vector<Atom> PropertiesOf(Display* d, int device) {
    int count = 0;
    Atom* atoms = XIListProperties(d, device, &count);
    // A null list from the server gives an empty vector.
    std::vector<Atom> out(atoms, atoms + (atoms != nullptr ? count : 0));
    if (atoms != nullptr) XFree(atoms);
    return out;
}

// Devices that come and go: BadDevice from the XInput extension, or a plain BadValue/BadMatch.
bool DeviceVanished(Display* d, int device) {
    // Called only after a request failed, to tell an unplugged device from a real failure.
    int count = 0;
    XIDeviceInfo* info = XIQueryDevice(d, device, &count);
    if (info != nullptr) XIFreeDeviceInfo(info);
    return info == nullptr || count == 0;
}

// Every slowdown still holding saved settings, for RestoreSlowedPointers.
std::mutex gActiveLock;
// Allocated once and never freed, so no static destructor ever runs on it.
std::vector<std::weak_ptr<X11PointerSlowdown::Saved>>& Active() {
    static auto* active =
        new std::vector<std::weak_ptr<X11PointerSlowdown::Saved>>;  // guarded by gActiveLock
    return *active;
}

}  // namespace

// Shared between the slowdown and the process-wide list; whichever restores first empties it.
struct X11PointerSlowdown::Saved {
    std::mutex lock;  // the UI thread and RestoreSlowedPointers
    // guarded by lock
    std::vector<SavedDevice> devices;
    std::optional<CoreAcceleration> core;
    bool restored = false;

    // Writes everything back over the given connection; the first failure of a device still there.
    CallFailure Restore(x11::XConnection& c) {
        std::lock_guard guard(lock);
        CallFailure first;
        // restored makes later calls, from the destructor or RestoreSlowedPointers, do nothing and
        // report no failure.
        if (restored) return first;
        restored = true;
        Display* d = c.display();
        for (const SavedDevice& device : devices) {
            c.Name("XIChangeProperty");
            // Undoes the writes in reverse: a libinput pointer saved as [profile, speed] gets its
            // speed back first, then its profile.
            for (auto p = device.properties.rbegin(); p != device.properties.rend(); ++p) {
                WriteProperty(d, device.id, *p);
            }
            // Synced per device so an error belongs to that device; errors of devices already gone
            // are dropped, and only the first failure is kept.
            if (const auto e = c.Sync(); e && !first && !DeviceVanished(d, device.id)) {
                first = {e->call, e->code};
            }
        }
        if (core) {
            c.Name("XChangePointerControl");
            XChangePointerControl(d, True, True, core->numerator, core->denominator, core->threshold);
            if (const auto e = c.Sync(); e && !first) first = {e->call, e->code};
        }
        // Emptied after writing back, so SlowedPointers then reports 0.
        devices.clear();
        core.reset();
        return first;
    }
};

X11PointerSlowdown::X11PointerSlowdown(double ratio, PointerFailureSink laterFailures)
    : ratio_(ratio),
      laterFailures_(std::move(laterFailures)),
      connection_(std::make_unique<x11::XConnection>(x11::XConnection::Open())),
      saved_(std::make_shared<Saved>()) {}

std::unique_ptr<X11PointerSlowdown> X11PointerSlowdown::Create(double ratio, PointerFailureSink laterFailures,
                                                               CallFailure* failure) {
    // Built before any check, because the connection being tested is owned by the slowdown itself.
    std::unique_ptr<X11PointerSlowdown> s(new X11PointerSlowdown(ratio, std::move(laterFailures)));
    x11::XConnection& c = *s->connection_;
    if (!c) {
        if (failure != nullptr) *failure = {"XOpenDisplay", 0};
        return nullptr;
    }
    Display* d = c.display();
    int event = 0, error = 0;
    if (!XQueryExtension(d, "XInputExtension", &s->xiOpcode_, &event, &error)) {
        if (failure != nullptr) *failure = {"XQueryExtension XInputExtension", 0};
        return nullptr;
    }
    int major = 2, minor = 0;
    c.Name("XIQueryVersion");
    if (XIQueryVersion(d, &major, &minor) != Success) {
        // XIQueryVersion fails when the server has no XInput 2; asking for 2.0 is enough for the
        // calls used here.
        if (failure != nullptr) *failure = {"XIQueryVersion", BadRequest};
        return nullptr;
    }
    {
        std::lock_guard guard(gActiveLock);
        // Expired entries are pruned first, so the list does not grow with every slowdown made.
        std::erase_if(Active(), [](const auto& w) { return w.expired(); });
        Active().push_back(s->saved_);
    }
    // Pointers plugged in from now on.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_HierarchyChanged);
    XIEventMask mask{XIAllDevices, sizeof bits, bits};
    c.Name("XISelectEvents");
    XISelectEvents(d, c.root(), &mask, 1);
    // Runs after Saved is listed, so settings already written can be put back by
    // RestoreSlowedPointers. A failure here is reported but the slowdown is still returned.
    s->SlowAll(failure);
    s->notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(d), QSocketNotifier::Read);
    connect(s->notifier_.get(), &QSocketNotifier::activated, s.get(), &X11PointerSlowdown::OnEvents);
    return s;
}

X11PointerSlowdown::~X11PointerSlowdown() {
    // Stops watching before restoring, so OnEvents cannot slow a pointer mid-restore.
    notifier_.reset();
    // Without a connection nothing was ever written.
    if (!*connection_) return;
    const CallFailure failure = saved_->Restore(*connection_);
    if (failure && laterFailures_) laterFailures_(failure);
}

int X11PointerSlowdown::SlowedPointers() const {
    std::lock_guard guard(saved_->lock);
    return static_cast<int>(saved_->devices.size());
}

void X11PointerSlowdown::SlowAll(CallFailure* failure) {
    x11::XConnection& c = *connection_;
    Display* d = c.display();
    int count = 0;
    XIDeviceInfo* info = XIQueryDevice(d, XIAllDevices, &count);
    for (int i = 0; i < count; ++i) {
        // Master pointers, keyboards and disabled devices are skipped.
        if (info[i].use != XISlavePointer || !info[i].enabled) continue;
        CallFailure why;
        // Every pointer is tried; only the first failure is reported.
        if (!SlowDevice(info[i].deviceid, &why) && failure != nullptr && !*failure) *failure = why;
    }
    if (info != nullptr) XIFreeDeviceInfo(info);
    if (SlowedPointers() > 0) return;

    // No pointer with a property to slow by: the X server's core acceleration, never with threshold 0,
    // which the server turns into jumps for a ratio below 1.
    CoreAcceleration user;
    c.Name("XGetPointerControl");
    XGetPointerControl(d, &user.numerator, &user.denominator, &user.threshold);
    if (const auto e = c.TakeError()) {
        if (failure != nullptr && !*failure) *failure = {e->call, e->code};
        return;
    }
    // With user settings 2/1 and threshold 4 at ratio 0.5, the numerator is lround(2.0 × 0.5 ×
    // 100) = 100, giving 100/100 with threshold 4; with 1/1, threshold 0 at ratio 0.3 it gives
    // 30/100 with threshold 1.
    const double usual = user.denominator > 0 ? static_cast<double>(user.numerator) / user.denominator : 1.0;
    const int numerator = std::max(1, static_cast<int>(std::lround(usual * ratio_ * 100.0)));
    c.Name("XChangePointerControl");
    XChangePointerControl(d, True, True, numerator, 100, std::max(1, user.threshold));
    if (const auto e = c.Sync()) {
        if (failure != nullptr && !*failure) *failure = {e->call, e->code};
        return;
    }
    std::lock_guard guard(saved_->lock);
    // Recorded only after the write succeeded, so a failed change is never undone.
    saved_->core = user;
}

bool X11PointerSlowdown::SlowDevice(int id, CallFailure* failure) {
    x11::XConnection& c = *connection_;
    Display* d = c.display();
    {
        std::lock_guard guard(saved_->lock);
        // Nothing is slowed after a restore, even for a pointer added later; a device already
        // slowed is not slowed twice, which would save slowed values as originals.
        if (saved_->restored) return true;
        for (const SavedDevice& s : saved_->devices) {
            if (s.id == id) return true;
        }
    }
    // XInternAtom with False creates an atom when none exists; it then simply matches no property.
    auto atom = [d](const char* name) { return XInternAtom(d, name, False); };
    const std::vector<Atom> properties = PropertiesOf(d, id);
    auto has = [&](const char* name) {
        return std::find(properties.begin(), properties.end(), atom(name)) != properties.end();
    };
    if (has(kXtestDevice)) return true;  // the server's own stand-in for XTest

    SavedDevice saved{id, {}};
    std::vector<Property> writes;
    if (has(kLibinputSpeed)) {
        const std::optional<Property> speed = ReadProperty(d, id, atom(kLibinputSpeed));
        const std::optional<Property> profile = ReadProperty(d, id, atom(kLibinputProfile));
        const std::optional<Property> profiles = ReadProperty(d, id, atom(kLibinputProfiles));
        // A pointer with no usable speed property is left alone and counts as done.
        if (!speed || speed->format != 32 || speed->items < 1) return true;
        // Profile bytes: adaptive, flat (, custom). Flat keeps the ratio at every speed of the hand.
        const bool userFlat =
            profile && profile->format == 8 && profile->items >= 2 && profile->bytes[1] != 0;
        const bool flatOffered =
            profiles && profiles->format == 8 && profiles->items >= 2 && profiles->bytes[1] != 0;
        // The profile switches to flat only when the device offers flat and the user had not
        // chosen it: bytes {1, 0} become {0, 1}. The original profile is recorded first so it is
        // restored last.
        if (profile && profile->format == 8 && profile->items >= 2 && flatOffered && !userFlat) {
            Property flat = *profile;
            std::fill(flat.bytes.begin(), flat.bytes.end(), 0);
            flat.bytes[1] = 1;
            saved.properties.push_back(*profile);
            writes.push_back(flat);
        }
        saved.properties.push_back(*speed);
        writes.push_back(
            WithFloat(*speed, pointer_speed::LibinputSpeed(speed->FloatAt(0), userFlat, ratio_)));
    } else if (has(kDeceleration)) {
        const std::optional<Property> decel = ReadProperty(d, id, atom(kDeceleration));
        if (!decel || decel->format != 32 || decel->items < 1) return true;
        // The server's acceleration profiles bend the deceleration with the hand's speed; without one
        // the pointer moves the device's motion divided by it, slow and fast alike.
        const std::optional<Property> profile = ReadProperty(d, id, atom(kAccelProfile));
        // The server's profile is set to kNoAcceleration only when the device has one; its
        // original is recorded first.
        if (profile && profile->format == 32 && profile->items >= 1) {
            Property none = *profile;
            std::memcpy(none.bytes.data(), &kNoAcceleration, 4);
            saved.properties.push_back(*profile);
            writes.push_back(none);
        }
        saved.properties.push_back(*decel);
        writes.push_back(WithFloat(*decel, pointer_speed::ConstantDeceleration(decel->FloatAt(0), ratio_)));
    } else {
        return true;  // nothing to slow it by
    }
    // Saved before the first write, so that whatever happens next is put back.
    {
        std::lock_guard guard(saved_->lock);
        // The entry stays even if the writes fail below, so a restore writes the originals back
        // over anything partly written.
        saved_->devices.push_back(saved);
    }
    c.Name("XIChangeProperty");
    for (const Property& p : writes) WriteProperty(d, id, p);
    if (const auto e = c.Sync()) {
        // The entry stays in Saved until a removal event drops it.
        if (DeviceVanished(d, id)) return true;  // unplugged meanwhile
        if (failure != nullptr) *failure = {e->call, e->code};
        return false;
    }
    return true;
}

void X11PointerSlowdown::OnEvents() {
    Display* d = connection_->display();
    while (XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        // Only XInput events whose data could be fetched are handled; the other paths skip
        // XFreeEventData, which is needed only after a successful XGetEventData.
        if (e.type != GenericEvent || e.xcookie.extension != xiOpcode_ || !XGetEventData(d, &e.xcookie)) {
            continue;
        }
        if (e.xcookie.evtype == XI_HierarchyChanged) {
            const auto* h = static_cast<const XIHierarchyEvent*>(e.xcookie.data);
            for (int i = 0; i < h->num_info; ++i) {
                const XIHierarchyInfo& info = h->info[i];
                // A removed device has nothing left to restore, so its saved settings are dropped.
                if ((info.flags & XISlaveRemoved) != 0) {
                    std::lock_guard guard(saved_->lock);
                    std::erase_if(saved_->devices,
                                  [&](const SavedDevice& s) { return s.id == info.deviceid; });
                } else if ((info.flags & (XISlaveAdded | XIDeviceEnabled)) != 0 &&
                           info.use == XISlavePointer && info.enabled) {
                    CallFailure failure;
                    // No Create caller is waiting here, so a failure goes to laterFailures_.
                    if (!SlowDevice(info.deviceid, &failure) && laterFailures_) laterFailures_(failure);
                }
            }
        }
        XFreeEventData(d, &e.xcookie);
    }
}

void RestoreSlowedPointers() {
    // Live entries are collected under gActiveLock and restored after it is released, each under
    // its own lock; failures are not reported from here.
    std::vector<std::shared_ptr<X11PointerSlowdown::Saved>> active;
    {
        std::lock_guard guard(gActiveLock);
        for (const auto& w : Active()) {
            if (auto s = w.lock()) active.push_back(std::move(s));
        }
    }
    if (active.empty()) return;
    x11::XConnection c = x11::XConnection::Open();
    if (!c) return;  // the server itself is gone, and the settings with it
    for (const auto& s : active) s->Restore(c);
}

}  // namespace platform
