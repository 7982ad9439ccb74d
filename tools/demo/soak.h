// The demo helper's soak (see soak.cpp): the viewer's headless session for
// a long time under load, sampled.
//
//   kalvon_demo soak --csv FILE --port PORT [--port PORT ...] [--minutes M]
//                    [--sample-seconds S] [--phase-seconds S] [--size WxH]
#pragma once

// argv holds the arguments after "soak". Exits 0 when video was decoded
// and every snapshot file had the size of the picture asked for.
int Soak(int argc, char** argv);
