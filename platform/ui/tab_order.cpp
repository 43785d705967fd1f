#include "platform/ui/tab_order.h"

#include <algorithm>
#include <cstddef>

namespace platform {

namespace {

bool TakesFocus(ControlKind kind) {
    switch (kind) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
        case ControlKind::RadioButton:
        case ControlKind::AutoCheckBox:
        case ControlKind::Edit:
        case ControlKind::ListView:
            return true;
        default:
            return false;
    }
}

// One stop of the cycle: a control, or a run of radio buttons.
struct Stop {
    std::vector<int> ids;
    bool radios = false;
};

std::vector<Stop> StopsOf(const DialogTemplate& tmpl) {
    std::vector<Stop> stops;
    for (const ControlTemplate* c : ControlsInTabOrder(tmpl)) {
        if (!TakesFocus(c->kind) || c->id <= 0) continue;
        const bool radio = c->kind == ControlKind::RadioButton;
        // A radio button after another is part of its stop, tab stop or not.
        if (radio && !stops.empty() && stops.back().radios) {
            stops.back().ids.push_back(c->id);
            continue;
        }
        if (!radio && (c->style & StyleNoTabStop)) continue;
        stops.push_back({{c->id}, radio});
    }
    return stops;
}

// Where the focus lands in a stop: the control, or the checked radio button
// (else the first available one); 0 when none is available.
int LandingOf(const Stop& stop, const TabStopProbe& probe) {
    int first = 0;
    for (int id : stop.ids) {
        const TabStopState s = probe(id);
        if (!s.available) continue;
        if (!stop.radios || s.checked) return id;
        if (first == 0) first = id;
    }
    return first;
}

}  // namespace

std::vector<const ControlTemplate*> ControlsInTabOrder(const DialogTemplate& tmpl) {
    std::vector<const ControlTemplate*> ordered;
    for (int id : tmpl.tabOrder)
        for (const ControlTemplate& c : tmpl.controls)
            if (c.id == id) {
                ordered.push_back(&c);
                break;
            }
    for (const ControlTemplate& c : tmpl.controls)
        if (std::find(ordered.begin(), ordered.end(), &c) == ordered.end()) ordered.push_back(&c);
    return ordered;
}

int NextTabStop(const DialogTemplate& tmpl, int from, bool forward, const TabStopProbe& probe) {
    const std::vector<Stop> stops = StopsOf(tmpl);
    const int count = static_cast<int>(stops.size());
    if (count == 0) return 0;
    int at = -1;
    for (int i = 0; i < count && at < 0; ++i)
        if (std::find(stops[i].ids.begin(), stops[i].ids.end(), from) != stops[i].ids.end()) at = i;
    // From no stop: as if from just before the first (forward) or after the last.
    if (at < 0) at = forward ? count - 1 : 0;
    for (int step = 1; step <= count; ++step) {
        const int i = ((at + (forward ? step : -step)) % count + count) % count;
        if (const int landing = LandingOf(stops[static_cast<std::size_t>(i)], probe)) return landing;
    }
    return 0;
}

int NextInRadioGroup(const DialogTemplate& tmpl, int from, bool forward, const TabStopProbe& probe) {
    for (const Stop& stop : StopsOf(tmpl)) {
        if (!stop.radios) continue;
        const auto it = std::find(stop.ids.begin(), stop.ids.end(), from);
        if (it == stop.ids.end()) continue;
        const int count = static_cast<int>(stop.ids.size());
        const int at = static_cast<int>(it - stop.ids.begin());
        for (int step = 1; step < count; ++step) {
            const int id =
                stop.ids[static_cast<std::size_t>(((at + (forward ? step : -step)) % count + count) % count)];
            if (probe(id).available) return id;
        }
        return 0;
    }
    return 0;
}

}  // namespace platform
