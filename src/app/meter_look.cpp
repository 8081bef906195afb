/*
 * Applies one fixed set of colours, peak timing and decay to the meter it is given, so meters set
 * up here differ only in the channel they show.
 */
#include "app/meter_look.h"

#include "widgets/level.h"

namespace cantrevo {

void setUpAuditionMeter(MMLevel& meter, MMChannel channel) {
    meter.setBar1Color(Qt::green);
    meter.setBar2Color(Qt::yellow);
    meter.setInactive1Color(Qt::black);
    meter.setInactive2Color(Qt::black);
    meter.setInactive3Color(Qt::black);
    meter.setSpotSpace(0);
    meter.setPoint1(75);
    meter.setSensitivy(-27);
    meter.setNumPeaks(2);
    meter.setPeakDelay(27);
    meter.setPeakSpeed(50);
    meter.setDecayMode(dmStepUp);
    meter.setDecay(7);
    meter.setChannel(channel);
}

} // namespace cantrevo
