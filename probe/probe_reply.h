// The one message between verprobe and setup: the probe sends it to the window
// named on its command line, with its own version word in lParam and wParam 0.
#ifndef PROBE_REPLY_H
#define PROBE_REPLY_H

#define PROBE_REPLY_MESSAGE 331

#endif
