#pragma once

// Returns after AiMs milliseconds (at once for 0 or less) while timers, received data and user
// input go on being handled.
void DelayMs(int AiMs);
