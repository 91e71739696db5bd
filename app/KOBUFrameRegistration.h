#pragma once

// Fills the frame registry with the frame class of every module class.
void RegisterFrames();
