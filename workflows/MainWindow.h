#pragma once

#include <memory>

class Form1;

// The composition root: a new window joined to the workflows that drive it, with the watch
// that keeps its port list in step with the devices. main.cpp and the rigs of the tests and
// benchmarks make their windows here; Form1's constructor builds the widgets only.
std::unique_ptr<Form1> MakeMainWindow();
