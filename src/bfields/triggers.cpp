// Battlefield triggers: read with their file, attached to a subject item,
// and fired while the mission is flown when an aircraft reaches the subject,
// comes near it or spots it, or when the player lingers at a route point.
// A firing sets game globals and may name a further battlefield file, which
// joins the running mission at the next poll.
#include "H/wrap.h"
#include "bfields/globals.h"
#include "bfields/persons.h"
#include "general/doserror.h"
#include "general/frametim.h"
#include "movecode/playrout.h"
#include "text/textref.h"

namespace {

int32_t GameClock() { return static_cast<int32_t>(g_FrameTimer.totalTicks); }

uint16_t UidOf(const Item* item) { return item != nullptr ? item->Uid() : kNoUid; }

// The current route point of the item, when it is a mobile item; an
// aircraft that keeps a slot is at its flight's.
Item* CurrentRoutePoint(Item* item) {
    if (item == nullptr || item->TypeCode() < item_type::kMobileItem) return nullptr;
    if (item->TypeCode() == item_type::kAircraft) return FlightRoutePoint(static_cast<Aircraft*>(item));
    return static_cast<MobileItem*>(item)->waypoint;
}

}  // namespace

// --- Reading --------------------------------------------------------------------------------

Trigger* BattleField::ReadTrigger(BfCursor& at, Item* subject) {
    NestingGuard guard(*this);
    int32_t n = ReadCount(at);
    auto* trigger = new Trigger{triggerList, n, subject, new TriggerAction[n > 0 ? n : 1], 0, 0};
    for (int32_t i = 0; i < n; ++i) trigger->actions[i] = {TriggerAction::kNothing, 0, nullptr};
    triggerList = trigger;
    ReadTriggerElements(at, trigger);
    if (trigger->timeOut != 0)
        trigger->timeOut = wrap::Add32(GameClock(), wrap::Add32(trigger->delay, trigger->timeOut));
    if (trigger->delay != 0) trigger->delay = wrap::Add32(GameClock(), trigger->delay);
    return trigger;
}

// Each element takes one slot, counting down from the last, so that running
// the slots from the last to the first runs them in file order.
void BattleField::ReadTriggerElements(BfCursor& at, Trigger* trigger) {
    for (int32_t i = 0; i < trigger->actionCount; ++i) {
        TriggerAction* slot = &trigger->actions[trigger->actionCount - 1 - i];
        switch (at.Byte()) {
        case bfsym::kSetVal: {
            int32_t index = 0, value = 0;
            ReadSetVal(at, bfline::kTriggerSetVal, &index, &value);
            *slot = {index, value, nullptr};
            break;
        }
        case bfsym::kTrigger: ReadAction(at, slot); break;
        case bfsym::kDelay:
            trigger->delay = ReadTime(at);
            slot->code = TriggerAction::kTime;
            break;
        case bfsym::kTimeOut:
            trigger->timeOut = ReadTime(at);
            slot->code = TriggerAction::kTime;
            break;
        default: break;  // passed over; the slot does nothing
        }
    }
}

// A nested action: a value names a battlefield file; a list (always with
// its 77) is a trigger without subject run when this one fires.
void BattleField::ReadAction(BfCursor& at, TriggerAction* slot) {
    if (at.Peek() != bfsym::kLinkList) {
        *slot = {TriggerAction::kFile, Evaluate(at, kNoSelector), nullptr};
        return;
    }
    Trigger* nested = ReadTrigger(at, nullptr);
    *slot = {TriggerAction::kNested, 0, nested};
}

// --- Running ----------------------------------------------------------------------------------

uint16_t BattleField::RunTrigger(Trigger* trigger) {
    uint16_t result = kNoBattlefieldFile;
    for (int32_t i = trigger->actionCount - 1; i >= 0; --i) {
        TriggerAction& a = trigger->actions[i];
        if (a.code >= 0) {
            SetGlobal(a.code, a.value);
        } else if (a.code == TriggerAction::kFile) {
            result = static_cast<uint16_t>(a.value);
        } else if (a.code == TriggerAction::kNested && a.nested != nullptr) {
            uint16_t nestedResult = RunTrigger(a.nested);
            a.nested = nullptr;
            if (result == kNoBattlefieldFile) result = nestedResult;
        }
    }
    UnlinkTrigger(trigger);
    delete[] trigger->actions;
    delete trigger;
    return result;
}

void BattleField::UnlinkTrigger(Trigger* trigger) {
    for (Trigger** link = &triggerList; *link != nullptr; link = &(*link)->next) {
        if (*link == trigger) {
            *link = trigger->next;
            return;
        }
    }
}

void BattleField::FreeTriggers() {
    while (Trigger* t = triggerList) {
        triggerList = t->next;
        delete[] t->actions;
        delete t;
    }
}

// Globals 55 and 54 tell the trigger's actions and the files it loads what
// fired it; without an actor (previews and maps have no player's aircraft)
// the actor is none.
void BattleField::FireTrigger(Trigger* trigger, Item* subject, Item* actor, uint16_t* file) {
    SetGlobal(kGlobalTriggerSubject, UidOf(subject));
    SetGlobal(kGlobalTriggerActor, UidOf(actor));
    *file = RunTrigger(trigger);
}

// A firing deletes the trigger and every trigger nested in it, so after
// each firing the walk starts again at the head of the list: the triggers
// it passes again did not fire before and still do not.
void BattleField::RunTriggers(SectorGrid* g, Item* subject, Item* actor) {
    int32_t clock = GameClock();
    if (subject == nullptr) {
        if (pendingFile == 0) {
            Item* point = CurrentRoutePoint(actor);
            if (point == nullptr) return;
            for (Trigger* t = triggerList; t != nullptr;) {
                if (t->timeOut == 0 || t->subject != point || t->timeOut > clock) {
                    t = t->next;
                    continue;
                }
                uint16_t file = kNoBattlefieldFile;
                FireTrigger(t, point, actor, &file);
                if (file != kNoBattlefieldFile && file != 0) {
                    pendingFile = file;
                    pendingSubject = point;
                    pendingActor = actor;
                    return;
                }
                t = triggerList;
            }
            return;
        }
        const uint16_t loaded = pendingFile;
        LoadFile(g, loaded);
        if (pendingSubject != nullptr && pendingSubject->TypeCode() == item_type::kWaypoint) {
            Item* relative = static_cast<Waypoint*>(pendingSubject)->reference;
            if (relative != nullptr && relative != kUnresolvedLink && flightLog != nullptr && g_TextManager != nullptr)
                flightLog->placeText = g_TextManager->UidRef(relative->Uid());
        }
        pendingFile = 0;
        if (Unresolved()) RefuseUnresolved(bfline::kUnresolvedTrigger, {loaded});
        if (pendingSubject == nullptr) return;
        subject = pendingSubject;
        actor = pendingActor;
        pendingSubject = nullptr;
    }
    for (Trigger* t = triggerList; t != nullptr;) {
        if (t->subject != subject || t->delay > clock) {
            t = t->next;
            continue;
        }
        uint16_t file = kNoBattlefieldFile;
        FireTrigger(t, subject, actor, &file);
        if (file != kNoBattlefieldFile && file != 0) {
            pendingFile = file;
            pendingSubject = subject;
            pendingActor = actor;
            return;
        }
        t = triggerList;
    }
}
