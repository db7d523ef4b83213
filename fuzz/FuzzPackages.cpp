// The link's package handler: a stream of 5466-byte packages. Packages for
// another station change nothing; a telegram package queues at most 50 records.

#include "fuzz/FuzzCheck.h"
#include "link/MainAppLink.h"
#include "link/WireTelegram.h"

#include <algorithm>
#include <cstring>

#include <QCoreApplication>

namespace {

struct Fixture {
    Fixture()
    {
        static int argc = 1;
        static char name[] = "fuzz_packages";
        static char* argv[] = {name, nullptr};
        app = new QCoreApplication(argc, argv);
    }
    QCoreApplication* app;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture fixture;
    if (size == 0)
        return 0;
    canrx::MainAppLink model;
    // The first byte chooses whether the window speaks the main application's version.
    model.SetVersionGuid((data[0] & 1) ? canrx::InterfaceVersionGuid : "");
    ++data;
    --size;
    std::array<uint8_t, canrx::LinkPackage::Size> bytes{};
    for (std::size_t offset = 0; offset < size; offset += bytes.size()) {
        bytes.fill(0);
        std::memcpy(bytes.data(), data + offset, std::min(bytes.size(), size - offset));
        const canrx::LinkPackage package = canrx::LinkPackage::FromBytes(bytes);
        const canrx::StationRecord stationBefore = model.Station();
        const canrx::ControllerStatus statusBefore = model.Status();
        const std::size_t pendingBefore = model.PendingCount();
        model.ProcessPackage(bytes);
        if (!package.IsFor(stationBefore)) {
            FUZZ_CHECK(model.Station() == stationBefore);
            FUZZ_CHECK(model.Status() == statusBefore);
            FUZZ_CHECK(model.PendingCount() == pendingBefore);
        }
        FUZZ_CHECK(model.PendingCount() <= pendingBefore + canrx::WireTelegram::MaxPerPackage);
    }
    QCoreApplication::processEvents();
    return 0;
}
