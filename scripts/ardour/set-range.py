# Gives a saved Ardour 7 session its session range (the span ardour7-export renders), in samples at
# 48 kHz. Usage: set-range.py SESSION.ardour START LENGTH
import sys

path, start, length = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
text = open(path).read()
superclocks_per_sample = 282240000 // 48000
location = ('<Locations>\n    <Location id="90001" name="session" start="a%d" end="a%d" flags="IsSessionRange" '
            'locked="0" timestamp="0" cue="0"/>\n  </Locations>') % (start * superclocks_per_sample,
                                                                   (start + length) * superclocks_per_sample)
if '<Locations/>' not in text:
    sys.exit(path + ': no empty location list to fill')
open(path, 'w').write(text.replace('<Locations/>', location))
