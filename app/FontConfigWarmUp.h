#pragma once

#include <thread>

// Fontconfig's first use reads its configuration files and font caches (about 7 ms here),
// which the window's first font needs and a bare Qt window does not. Made before the
// QApplication, this loads fontconfig on a second thread while Qt connects to the display and
// loads its plugins; the destructor (or wait()) joins it. Qt then finds fontconfig ready.
class FontConfigWarmUp
{
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp &) = delete;
    FontConfigWarmUp &operator=(const FontConfigWarmUp &) = delete;

    void wait();

private:
    std::thread thread_;
};
