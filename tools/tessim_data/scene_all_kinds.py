"""A scene file holding every kind of object the scene-file construction builds, for the end-to-end test and
the benchmark of the whole subsystem: a textured quad sliding along an animated position, a quad whose texture an
image-file list switches, a billboard, a bar skinned to a joint whose rotation is animated, a morph whose weight is
animated, a two-module skin, a particle emitter pulled by a gravity and a wind force, a camera aiming at a node, a
light, clips and an event.

The camera at (0, 0, 10) looks at the origin with a horizontal field of 60 degrees over 320 x 480 pixels.
Textures are single-colour PNG files named in IMAGES (file stem, colour name), made by the caller."""
import os

from tessim_data.scene_file import SceneFile
from tessim_data.scene_anim import add_track, POSITION, ROTATION, MORPH_WEIGHT
from tessim_data.scene_anim_clips import add_clips, add_events
from tessim_data.scene_textured import add_textured_effect
from tessim_data import scene_skin as sk
import tessim_data.scene_particles as sp

IMAGES = (('blue', 'blue'), ('green', 'lime'), ('white', 'white'), ('magenta', 'magenta'), ('cyan', 'cyan'),
          ('orange', 'orange'), ('red', 'red'), ('yellow', 'yellow'))
NAME = "allkinds.bdae"


def build():
    """The scene file's bytes."""
    s = SceneFile()
    add_textured_effect(s)
    images = {}
    for name in ('blue', 'green', 'white', 'magenta', 'cyan', 'orange'):
        images[name] = s.add_image(name, name + '.png')
    flip = s.add_image_list('flip', ['red.png', 'yellow.png'], [0, 500])
    mats = {}
    for name, image in list(images.items()) + [('flip', flip)]:
        mats[name] = s.add_material(name + 'Mat', 0, [('tex', 12, image)])
    uv = [(0, 1), (1, 1), (1, 0), (0, 0)]
    def rect(x0, y0, x1, y1):
        return [(x0, y0, 0), (x1, y0, 0), (x1, y1, 0), (x0, y1, 0)]
    QUAD = [[0, 1, 2, 0, 2, 3]]
    sk.add_mesh_geometry(s, 'quad', rect(-1, -1, 1, 1), QUAD, texcoords=uv)
    sk.add_mesh_geometry(s, 'small', rect(-0.5, -0.5, 0.5, 0.5), QUAD, texcoords=uv)
    # The bar runs from x = -4 to 0 at the height 0; its last two units hang on joint B at x = -2.
    bar = [(-4, -0.4, 0), (-4, 0.4, 0), (-2, -0.4, 0), (-2, 0.4, 0), (0, -0.4, 0), (0, 0.4, 0)]
    sk.add_mesh_geometry(s, 'bar', bar, [[0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5]], texcoords=[(0.5, 0.5)] * 6)
    sk.add_skin(s, 'barSkin', '#bar', ['A', 'B'], [sk.translation(4, 0, 0), sk.translation(2, 0, 0)],
                [[(0, 1)]] * 4 + [[(1, 1)]] * 2)
    # The morph's base lies at y -2..-1 and its target 1.5 higher.
    sk.add_mesh_geometry(s, 'base', rect(2, -2, 4, -1), QUAD, texcoords=uv)
    up = sk.add_mesh_geometry(s, 'raised', rect(2, -0.5, 4, 0.5), QUAD, texcoords=uv)
    s.add_morph('blob', [up], '#base', 0, (0.0,))
    # Two modules of one figure, left and right of x = 0 at y = -4.
    for name, x0, x1 in (('left', -2, -0.5), ('right', 0.5, 2)):
        sk.add_mesh_geometry(s, name, rect(x0, -4.5, x1, -3.5), QUAD, texcoords=uv)
        sk.add_skin(s, name + 'Skin', '#' + name, ['M'], [sk.IDENTITY], [[(0, 1)]] * 4,
                    boxes=[(x0, -4.5, 0, x1, -3.5, 0)])
    sp.add_emitter(s, 'sparks', type=0, shape=(0.5, 0.1, 0.1), max_particles=40, birth_rate=20, life=2,
                   target_size=0.4, speed=4, direction_type=1, direction=(0, 1, 0, 0))
    # Planar forces act along their node's z axis: the gravity's node turns it down, the wind's to the right.
    sp.add_force(s, 'grav', sp.GRAVITY, strength=0.006, decay=0, type=0)
    sp.add_force(s, 'windy', sp.WIND, strength=0.1, decay=0, type=0)
    s.add_camera('eye', angle=60.0, aspect=320.0 / 480.0, target='#origin')
    s.add_light('lamp')
    s.add_visual_scene('world', [
        {'id': 'origin'},
        {'id': 'eyeNode', 'position': (0, 0, 10), 'instances': [(1, '#eye', 0, [])]},
        {'id': 'lampNode', 'position': (0, 3, 3), 'instances': [(4, '#lamp', 0, [])]},
        {'id': 'slider', 'position': (-3, 5, 0), 'instances': [(3, '#quad', 0, [mats['blue']])]},
        {'id': 'flipper', 'position': (3, 5, 0), 'instances': [(3, '#quad', 0, [mats['flip']])]},
        {'id': 'board', 'position': (0, 7, 0), 'billboard': (0, 0, (0, 0, 1), (0, 1, 0)),
         'instances': [(3, '#small', 0, [mats['green']])]},
        {'id': 'jointA', 'sid': 'A', 'position': (-4, 0, 0), 'children': [
            {'id': 'jointB', 'sid': 'B', 'position': (2, 0, 0)}]},
        {'id': 'body', 'instances': [(2, '#barSkin', 0, [mats['white']])]},
        {'id': 'face', 'instances': [(2, '#blob', 0, [mats['magenta']])]},
        {'id': 'jointM', 'sid': 'M'},
        {'id': 'figure', 'instances': [(11, None, 0, [], sk.modular_instance(
            [('a', '#leftSkin', [('#leftSkin', [mats['cyan']])]),
             ('b', '#rightSkin', [('#rightSkin', [mats['cyan']])])]))]},
        {'id': 'spout', 'position': (0, -7, 0),
         'instances': [sp.emitter_instance('#sparks', 0, [mats['orange']], ['#down', '#side'])]},
        {'id': 'down', 'rotation': (-0.70710678, 0, 0, 0.70710678), 'instances': [sp.force_instance('#grav')]},
        {'id': 'side', 'rotation': (0, -0.70710678, 0, 0.70710678), 'instances': [sp.force_instance('#windy')]}])
    s.scene_list.append('world')
    add_track(s, 'slide', 'slider', POSITION, [0, 1000], [(-3, 5, 0), (-1, 5, 0)])
    add_track(s, 'bend', 'jointB', ROTATION, [0, 1000], [(0, 0, 0, 1), (0, 0, -0.70710678, 0.70710678)])
    add_track(s, 'swell', 'blob', MORPH_WEIGHT, [0, 1000], [0.0, 1.0], sub=0)
    add_clips(s, [('Idle', 0, 2000)])
    add_events(s, [(500, ['half'])])
    return s.tobytes()


def write(folder):
    path = os.path.join(folder, NAME)
    with open(path, 'wb') as f:
        f.write(build())
    return path
