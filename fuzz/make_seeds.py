#!/usr/bin/env python3
"""Writes a starting corpus for every fuzz target: one folder per target below
the output folder, filled from our own content (the source content folder and
the content the build generates) and from small valid files of each kind.

Usage: make_seeds.py <source root> <built content folder> <output folder>
"""
import io
import os
import shutil
import struct
import sys
import wave
import zipfile


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def copy_matching(source, folder, suffixes):
    """Copies every file below source whose name ends with one of the suffixes."""
    found = 0
    for root, _, files in os.walk(source):
        for name in sorted(files):
            if name.endswith(suffixes):
                os.makedirs(folder, exist_ok=True)
                shutil.copy(os.path.join(root, name), os.path.join(folder, name))
                found += 1
    return found


def tavt(version, colorspace, width, height, texel_bytes):
    return b"TAVT" + bytes([version, colorspace]) + struct.pack("<HH", width, height) + b"\xee" * 6 + b"\x5a" * texel_bytes


def next_power_of_two(value):
    power = 1
    while power < value:
        power *= 2
    return power


def pvr(width, height, pixel_format, data_size, alpha_mask, top_bytes):
    header = bytearray(52)
    struct.pack_into("<I", header, 0, 52)
    struct.pack_into("<I", header, 4, height)
    struct.pack_into("<I", header, 8, width)
    struct.pack_into("<I", header, 16, 0x8000 | pixel_format)
    struct.pack_into("<I", header, 20, data_size)
    struct.pack_into("<I", header, 40, alpha_mask)
    header[44:48] = b"PVR!"
    return bytes(header) + b"\x33" * top_bytes


def wav_file(rate, channels, frames):
    buffer = io.BytesIO()
    with wave.open(buffer, "wb") as out:
        out.setnchannels(channels)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(b"".join(struct.pack("<h", (i * 977) % 20000 - 10000) for i in range(frames * channels)))
    return buffer.getvalue()


def zip_file(entries, method):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", method) as archive:
        for name, data in entries:
            archive.writestr(name, data)
    return buffer.getvalue()


CURVES = {
    "linear.curve": '<Curve type="linear"><PreLoop value="CycleOffset"/><PostLoop value="Cycle"/><Keys>'
                    '<Key position="0" value="0"/><Key position="1" value="10"/><Key position="3" value="0"/></Keys></Curve>',
    "tweened.curve": '<Curve type="tweenedlinear"><PostLoop value="Oscillate"/><Keys>'
                     '<Key position="0" value="0" tween="quadratic" tweenValue="-1"/>'
                     '<Key position="2" value="10" tween="cubic" tweenValue="1"/><Key position="3" value="4"/></Keys></Curve>',
    "bezier.curve": '<Curve type="bezier"><PostLoop value="Cycle"/><Keys>'
                    '<Key position="0" value="0" handle_left="-0.5 0" handle_right="0.5 0"/>'
                    '<Key position="1" value="1" handle_left="0.5 1" handle_right="1.5 1"/></Keys></Curve>',
    "hermite.curve": '<XnaContent xmlns:Framework="Microsoft.Xna.Framework"><Asset Type="Framework:Curve">'
                     '<PreLoop>Linear</PreLoop><Keys>0 0 1 1 Smooth 2 5 -2 -2 Smooth 4 1 0 0 Step</Keys></Asset></XnaContent>',
}

EMITTER = ('<Emitter name="Sparks" maxParticles="12" active="1">'
           '<EmitterZones><EmitterZone position="3 4" radius="2.5" rect="6 8" ringparticles="5" ringradius="1.5"/>'
           '<EmitterZone/></EmitterZones><Gravity force="0 -9.5"/>'
           '<Particles number="7"><Size min="2 3" max="4 5"/><StartSize min="0.5 0.25"/>'
           '<Directions><Direction min="90" max="180"/><Direction min="-45"/></Directions>'
           '<Speed min="1" max="2"/><ScreenSpeed min="3" max="4"/><ParticlesPerSecond min="20"/>'
           '<Mass min="2" max="3"/><Angle min="10" max="20"/><Omega min="-1" max="1"/>'
           '<LifeTime min="0.5" max="1.5"/><FadeTime min="0.2" max="0.3"/><Apex start="0.1" end="0.4"/>'
           '<SizeSlerp start="1" end="0"/></Particles></Emitter>')

ATLAS = ('<ImageList file="/tex/anim.png" imgSize="4 2" textureBasePath="/tex/" drawScale="1">'
         '<Image name="red.png" rect="0 0 2 2" offset="0 0"/><Image name="green.png" rect="2 0 2 2" offset="1 -1"/>'
         '</ImageList>')

SPRITE = ('<Sprite><Animation name="fuzz" playbackMode="pingpongs" fps="8" loopCount="3" textureBasePath="/tex/" '
          'atlas="/tex/anim.imagelist"><Frame name="red.png" repeat="2"/>'
          '<Frame name="green.png" offset="1 2" scale="2 3" angleDeg="90" color="255 0 0" alphaPercent="0.5"/>'
          '</Animation><Animation name="still" playbackMode="once" fps="0"><Frame name="red.png"/></Animation></Sprite>')

FLIPBOOK = ('<?xml version="1.0"?>\n<Flipbook texture="/fb/tiles.png" tiling="4 2" defaultDuration="0.1">\n'
            '<Frame img="0"/><Frame img="3" duration="0.25"/><Frame img="7" duration="0"/></Flipbook>\n')

SKELETON = ('<Skeleton name="fromfile" animations="/Animations/hero-anims.xml">'
            '<Bone name="root" localPos="1 2" localScale="1 1"><Bone name="arm" localPos="10 0" localAngleDeg="30">'
            '<Sprite name="hand" relativePath="/Sprites/none.sprite" localLayer="1" localAngleRad="0.5"/>'
            '</Bone></Bone></Skeleton>')

# The animation target's skeleton has bones "root" and "arm" and a sprite
# "body"; its scene graph has a node "arm".
ANIMATIONS = ('<Animations><Animation name="fuzz" fps="30" forceFPS="false">'
              '<NodeAnimationTrack node="arm" angleRelCurvePath="/Curves/none.xml" '
              'posXRelCurvePath="/Curves/x.xml" posYRelCurvePath="/Curves/y.xml"/>'
              '<SpriteAnimationTrack sprite="body"><SpriteAnimationEvent time="0" animationName="walk" loops="true" '
              'singleFrame="false" playOffset="0.1"/><SpriteAnimationEvent time="0.5" animationName="stand" loops="false" '
              'singleFrame="true"/></SpriteAnimationTrack></Animation>'
              '<Animation name="other" fps="12" forceFPS="true"><NodeAnimationTrack node="root" '
              'scaleXRelCurvePath="/Curves/s.xml" scaleYRelCurvePath="/Curves/s.xml"/></Animation></Animations>')

ACTOR = ('<AnimationList><Scenes><Scene name="day"/><Scene name="night"/></Scenes>'
         '<Groups><Group name="rest"><NextAnimationGroup name="moves" probability="3" loops="2" crossFade="0"/>'
         '<NextAnimationGroup name="none" probability="1"/></Group><Group name="moves"/></Groups>'
         '<Animations><Animation name="idle" armatureName="idle_arm"><Groups><Group name="rest"/></Groups>'
         '<Events><Event type="Began"><SoundAction sound="1"/></Event>'
         '<Event type="marker" time="0.5"><SoundAction soundFile="/a.raw" isVO="1"/></Event>'
         '<Event type="finished|LOOPED"><PropAction propName="hat" animationName="spin" playbackMode="loop" '
         'numLoops="3" visible="1" relativeLayer="5"/><AnimationAction animation="jumps"/></Event></Events></Animation>'
         '<Animation name="jumps" armatureName="idle_arm"><Groups><Group name="moves"/></Groups></Animation>'
         '</Animations></AnimationList>')

SOUND_LIST = ('<SoundList><Group id="1" loop="true" alwaysInMemory="1"><Sound filename="/one.raw" volume="0.5"/>'
              '<Sound filename="/two.raw"/></Group><Group id="2" isVO="1"><Sound filename="/vo.raw"/></Group>'
              '<Music><Group id="3"><Track filename="/music/t1.raw"/></Group></Music>'
              '<FolderMappings><Mapping language="french" folder="fr"/></FolderMappings></SoundList>')

ARCHIVE = ("<ArchiveDescription><DeleteFiles><DeleteFile path='/old.dat' relative=''/></DeleteFiles>"
           "<Group><Files><SQLScripts><Script path='/pack/a.sql'/></SQLScripts></Files></Group>"
           "<Files><Sounds><Sound path='/s/new.raw'/><Sound reload='1'/></Sounds>"
           "<StreamedTracks><Track path='/music/t1.raw'/></StreamedTracks></Files></ArchiveDescription>")

INPUT_SCRIPT = ("# a tap, a drag, the wheel and the back key\n"
                "5 move 640 360\n6 press 640 360\n9 move 700 380\n10 release 700 380\n"
                "12 wheel -1\n14 key 1 press\n15 key 1 release\n")


def main():
    if len(sys.argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    source, built, out = sys.argv[1:]
    content = os.path.join(source, "content", "Varno")
    seeds = lambda target: os.path.join(out, target)

    copy_matching(built, seeds("font"), (".fnt",))
    copy_matching(content, seeds("text_table"), (".txt",))
    copy_matching(content, seeds("value_tweaker"), (".csv",))
    copy_matching(content, seeds("texture_settings"), ("textureSettings.xml",))
    copy_matching(content, seeds("xml_document"), (".xml",))
    copy_matching(built, seeds("xml_document"), (".fnt",))
    copy_matching(built, seeds("save_database"), (".db",))
    copy_matching(built, seeds("dbupdate"), (".db",))
    copy_matching(built, seeds("image_decode"), (".png",))
    copy_matching(os.path.join(source, "content"), seeds("puppet_show"), (".ps", ".puppetshow"))
    # Every shipped level's object file, and every input the target ever failed on.
    copy_matching(os.path.join(content, "Levels"), seeds("level_objects"), (".xml",))
    copy_matching(os.path.join(source, "fuzz", "regressions", "level_objects"), seeds("level_objects"), (".xml",))

    for name, text in CURVES.items():
        write(seeds("curve_collection"), name, text)
    write(seeds("emitter"), "sparks.emitter", EMITTER)
    write(seeds("atlas"), "anim.imagelist", ATLAS)
    write(seeds("sprite"), "anim.sprite", SPRITE)
    write(seeds("flipbook"), "tiles.flipbook", FLIPBOOK)
    write(seeds("skeleton"), "hero.skeleton", SKELETON)
    write(seeds("skeleton"), "hero-anims.xml", ANIMATIONS)
    write(seeds("animation"), "anims.xml", ANIMATIONS)
    write(seeds("actor_description"), "hero.actor", ACTOR)
    write(seeds("sound_list"), "sounds.xml", SOUND_LIST)
    write(seeds("archive_description"), "description.xml", ARCHIVE)
    write(seeds("input_script"), "input.txt", INPUT_SCRIPT)
    for name, text in [("emitter.xml", EMITTER), ("sprite.xml", SPRITE), ("actor.xml", ACTOR)]:
        write(seeds("xml_document"), name, text)

    for colorspace, (width, height) in enumerate([(3, 5), (100, 60), (1, 1), (300, 2)]):
        texel = 4 if colorspace == 0 else 2
        write(seeds("raw_texture_header"), "raw%d.tavt" % colorspace,
              tavt(1, colorspace, width, height, next_power_of_two(width) * next_power_of_two(height) * texel))
    write(seeds("raw_texture_header"), "rgba4.pvr", pvr(8, 8, 25, 999, 1, 32))
    write(seeds("raw_texture_header"), "rgb2.pvr", pvr(64, 32, 24, 1, 0, 512))

    write(seeds("wav"), "mono.wav", wav_file(16000, 1, 64))
    write(seeds("wav"), "stereo.wav", wav_file(22050, 2, 48))

    entries = [("assets/Varno/Data/tweakables.csv", "name;type;value\nspeed;int;4\n"),
               ("assets/Varno/Fx/sparks.emitter", EMITTER), ("assets/readme.txt", "")]
    write(seeds("zip_archive"), "stored.zip", zip_file(entries, zipfile.ZIP_STORED))
    write(seeds("zip_archive"), "deflated.zip", zip_file(entries, zipfile.ZIP_DEFLATED))
    return 0


if __name__ == "__main__":
    sys.exit(main())
