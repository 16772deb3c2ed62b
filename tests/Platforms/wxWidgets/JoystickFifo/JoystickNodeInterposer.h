#pragma once

// A test-only stand-in for the kernel's first joystick node. Linked into a
// test program, it answers every open() of "/dev/input/js0" (or "/dev/js0")
// with the file named by VANDRIL_TEST_JOYSTICK_NODE, usually a FIFO the test
// writes joystick events into; with that variable empty the node is missing.
// Without the variable every open goes through unchanged.

extern "C" {

// How many opens of the joystick node were answered so far.
int VandrilJoystickNodeOpens();
}
