#pragma once

// The one offscreen QApplication the frame benchmarks share.
void EnsureBenchApp();
