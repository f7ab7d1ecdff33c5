#pragma once

class QWidget;

// Marks a widget on the screen for a moment: a 4-pixel frame along its whole window rectangle,
// drawn in a transparent window of its own above everything, gone after AiMs milliseconds. The
// call returns at once. A new outline takes the place of one still showing. (Inverting the screen's pixels in
// place is not something every window system allows.)
void FlashOutline(const QWidget* AWidget, int AiMs = 100);
