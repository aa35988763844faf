#include "Explorer/Questions/ShownTransfer.h"

#include "Explorer/Common/HostServices.h"
#include "SDK/Progress.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace QB::Explorer {

namespace {

/// A transfer that showed itself: the thread that runs it and its client's questions, when a client started it.
struct SShown {
    std::thread::id thread;
    const IClientsGUI* gui = nullptr;
};

/// A Cancel, with the transfer that it is meant for, or none for one that holds for every batch under way.
struct SCancel {
    SShown target;
    bool forAll = false;
    /// Counts the Cancels seen; a batch that began at this count or later is not touched.
    unsigned number = 0;
};

struct SState {
    std::mutex mutex;
    bool isShown = false;
    SShown shown;
    /// The host's flag as last seen, to tell a new Cancel and a reset by someone else.
    bool flagSeen = false;
    unsigned cancels = 0;
    std::vector<SCancel> pending;
    /// The count of Cancels at the start of each thread's batch under way.
    std::map<std::thread::id, unsigned> batchStarts;
};

SState& State()
{
    static SState state;
    return state;
}

/// With the lock held: notes a Cancel that the host has got since the last look, for the transfer shown then.
void Look(SState& state)
{
    const bool flag = HostProgress().IsCancelled() != 0;
    if (flag && !state.flagSeen)
        state.pending.push_back({state.shown, !state.isShown, ++state.cancels});
    else if (!flag && state.flagSeen)
        state.pending.clear();
    state.flagSeen = flag;
}

bool Touches(const SState& state, const SCancel& cancel, const IClientsGUI* gui)
{
    const std::thread::id self = std::this_thread::get_id();
    const auto start = state.batchStarts.find(self);
    if (start != state.batchStarts.end() && start->second >= cancel.number)
        return false;
    return cancel.forAll || cancel.target.thread == self || (gui && cancel.target.gui == gui);
}

} // namespace

void CShownTransfer::BeginBatch()
{
    SState& state = State();
    const std::lock_guard<std::mutex> lock(state.mutex);
    Look(state);
    state.batchStarts[std::this_thread::get_id()] = state.cancels;
}

void CShownTransfer::OnDisplayStarted(const IClientsGUI* gui)
{
    SState& state = State();
    const std::lock_guard<std::mutex> lock(state.mutex);
    // A Cancel pressed before this start was meant for what the display showed until now.
    Look(state);
    state.shown = {std::this_thread::get_id(), gui};
    state.isShown = true;
}

bool CShownTransfer::IsCancelled(const IClientsGUI* gui)
{
    SState& state = State();
    const std::lock_guard<std::mutex> lock(state.mutex);
    Look(state);
    return std::any_of(state.pending.begin(), state.pending.end(),
                       [&](const SCancel& cancel) { return Touches(state, cancel, gui); });
}

bool CShownTransfer::EndBatch()
{
    SState& state = State();
    const std::lock_guard<std::mutex> lock(state.mutex);
    Look(state);
    const std::thread::id self = std::this_thread::get_id();
    const bool wasCancelled = std::any_of(state.pending.begin(), state.pending.end(),
                                          [&](const SCancel& cancel) { return Touches(state, cancel, nullptr); });
    state.batchStarts.erase(self);
    if (state.isShown && state.shown.thread == self)
        state.isShown = false;
    // A Cancel is over once no batch that it may still end is under way.
    const auto over = [&](const SCancel& cancel) {
        if (cancel.forAll)
            return std::none_of(state.batchStarts.begin(), state.batchStarts.end(),
                                [&](const auto& start) { return start.second < cancel.number; });
        return cancel.target.thread == self;
    };
    state.pending.erase(std::remove_if(state.pending.begin(), state.pending.end(), over), state.pending.end());
    if (state.pending.empty() && state.flagSeen) {
        HostProgress().Reset();
        state.flagSeen = false;
    }
    return wasCancelled;
}

} // namespace QB::Explorer
