#pragma once

namespace QB::Explorer {

class IClientsGUI;

/// The host has one progress display with one Cancel, while the connections' workers transfer at the same time. A
/// Cancel belongs to the transfer that the display showed last when it was pressed: it ends that transfer and the rest
/// of its batch, and nothing that another thread runs, nor a batch that begins after it. A Cancel while no transfer has
/// shown itself holds for every batch under way then. A reset of the host's progress by anyone else ends every Cancel.
/// Any thread.
class CShownTransfer {
public:
    /// The calling thread begins a batch: no Cancel that was pressed before counts for it.
    static void BeginBatch();
    /// The calling thread has started the host's display for its transfer; gui is its client's, or null.
    static void OnDisplayStarted(const IClientsGUI* gui);
    /// Whether a Cancel was meant for what the calling thread, or the client of gui, runs now.
    static bool IsCancelled(const IClientsGUI* gui);
    /// The calling thread's batch has ended; true when a Cancel had ended it. Once no batch that a Cancel ended is
    /// under way, the host's Cancel is ready for the next transfer.
    static bool EndBatch();
};

} // namespace QB::Explorer
