"""touch.txt: the touch layouts of the menus, and a reader that follows the game's own reading rules, so that
the tests see the file as the game does.

The file: one heading line; then for each menu id from 0 upward three lists, each a run of entry lines
"x y w h id value" closed by a line starting with '#'; after a group's third '#' one heading line of the next
group. Lines stay under 126 bytes, lists under 80 entries, groups under 71."""

import re
from typing import Dict, List, Tuple

GROUPS = 71
LISTS = 3
MAX_ENTRIES = 80
MAX_LINE = 126
IDS = {"item": 0, "left": 1, "right": 2, "up": 3, "down": 4, "next": 5, "back": 6, "pageup": 7, "pagedown": 8,
       "press": 9}
BACK = (10, 437, 42, 40, 6, 0)
NEXT = (270, 437, 42, 40, 5, 0)

Area = Tuple[int, int, int, int, int, int]


def parse_source(text: str):
    """The source layout: returns ({group: [list0, list1, list2]}, {group: name})."""
    groups: Dict[int, List[List[Area]]] = {}
    names: Dict[int, str] = {}
    cur = None
    lst = None
    for n, raw in enumerate(text.splitlines(), 1):
        line = raw.split("#", 1)[0].strip() if not raw.lstrip().startswith("#") else ""
        if not line:
            continue
        m = re.fullmatch(r"\[(\d+)\s+(\w+)\]", line)
        if m:
            cur = int(m.group(1))
            if cur in groups or not 0 <= cur < GROUPS:
                raise ValueError(f"line {n}: group {cur} repeated or out of range")
            groups[cur] = [[], [], []]
            names[cur] = m.group(2)
            lst = None
            continue
        m = re.fullmatch(r"list\s+([0-2])", line)
        if m:
            if cur is None:
                raise ValueError(f"line {n}: list outside a group")
            lst = int(m.group(1))
            continue
        if cur is None or lst is None:
            raise ValueError(f"line {n}: area outside a list")
        if line in ("back", "next"):
            groups[cur][lst].append(BACK if line == "back" else NEXT)
            continue
        f = line.split()
        if len(f) != 6:
            raise ValueError(f"line {n}: an area has six fields: x y w h id value")
        ident = IDS[f[4]] if f[4] in IDS else int(f[4])
        area = (int(f[0]), int(f[1]), int(f[2]), int(f[3]), ident, int(f[5]))
        groups[cur][lst].append(area)
    for g, lists in groups.items():
        for i, areas in enumerate(lists):
            if len(areas) > MAX_ENTRIES:
                raise ValueError(f"group {g} list {i}: more than {MAX_ENTRIES} areas")
            for a in areas:
                if not all(-32768 <= v <= 32767 for v in a):
                    raise ValueError(f"group {g} list {i}: value out of 16 bits: {a}")
    return groups, names


MENU_NAMES = ["MenuMain", "MenuSound", "MenuMatchSetting", "MenuOptions", "MenuHelp", "MenuAbout",
              "MenuNewGameConfirm", "MenuInGameMenu", "MenuLoading", "MenuHelpAbout", "MenuPieceChose",
              "MenuPieceTrans", "MenuRoom", "MenuQuickGameSetting", "MenuMPSetting", "MenuAccessPointList",
              "MenuBluetoothSignal", "MenuOrvaneLogin", "MenuLogo", "MenuProfile", "MenuCupSelect", "MenuRoundSelect",
              "MenuRoundInfo", "MenuTurnSelect", "MenuMultiPlayerRoomList", "MenuCupResult", "MenuCreatRoom",
              "MenuNewCareer", "MenuOnlineItem", "MenuOnlineCreateJoin", "MenuOnlineJoin", "MenuOnlineCreateWait",
              "MenuOnlineJoinWait", "MenuAchievement", "MenuIcon", "MenuTestServerCreateRoom",
              "MenuTestServerJoinRoom", "MenuScore", "MenuResult", "MenuTutorialConfirm", "MenuInsTutor",
              "MenuOnOff", "MenuConfirm", "MenuStatus", "MenuResultAchievement", "MenuLanguage", "MenuCheat",
              "MenuTestOnlineCreatJoin", "MenuOnlineCreateRoom", "MenuInfo", "MenuMPHostJoin", "MenuMPCreateRoom",
              "MenuOnlineRetrievePassword", "MenuCareerOK", "MenuAudioTweak", "MenuWiFiOrBlueTooth",
              "MenuOnlineRank", "MenuLoadScreen", "MenuOnlineInviteFriend", "MenuOnlineUploadScore",
              "MenuOnlineGameEnd", "MenuOnlineItem2", "MenuOnlineTwitter", "MenuUnlockIcons", "MenuNewCon"]


def encode(groups) -> bytes:
    lines = ["touch layouts: x y w h id value; '#' closes a list, three lists a menu id"]
    last = max(groups, default=-1)
    for g in range(last + 1):
        if g > 0:  # group 0's heading is the file's first line
            lines.append(f"{g} {MENU_NAMES[g] if g < len(MENU_NAMES) else 'group'}")
        for i in range(LISTS):
            for a in groups.get(g, [[], [], []])[i]:
                lines.append(" ".join(str(v) for v in a))
            lines.append(f"# {g}.{i}")
    data = "\n".join(lines) + "\n"
    for ln in data.splitlines():
        if len(ln) + 1 > MAX_LINE:
            raise ValueError(f"touch.txt line too long: {ln}")
    return data.encode("ascii")


def read(data: bytes):
    """Reads touch.txt as the game's reader does: returns {group: [list0, list1, list2]} of area tuples."""
    table = {g: [[], [], []] for g in range(GROUPS)}
    counts = {g: [0, 0, 0] for g in range(GROUPS)}
    pending = {g: [[], [], []] for g in range(GROUPS)}
    pos = 0
    lines = []
    while pos < len(data):
        end = data.find(b"\n", pos)
        end = len(data) if end < 0 else end + 1
        lines.append(data[pos:end])
        pos = end
    it = iter(lines[1:])  # the first line is the heading
    group, lst = 0, 0
    for raw in it:
        if raw.endswith(b"\r\n"):
            text = raw[:-2] + b" "
        else:
            text = raw + b" "
        if text.startswith(b"#"):
            if group < GROUPS:
                counts[group][lst] = len(pending[group][lst])
            lst += 1
            if lst == LISTS:
                lst = 0
                group += 1
                next(it, None)  # the heading of the next group
            continue
        if group >= GROUPS:
            break
        fields = text.split(b" ")
        vals = []
        for f in fields[:6]:
            m = re.match(rb"\s*([+-]?\d+)", f)
            vals.append(int(m.group(1)) if m else 0)
        while len(vals) < 6:
            vals.append(0)
        pending[group][lst].append(tuple(((v + 32768) % 65536) - 32768 for v in vals))
    for g in range(GROUPS):
        for i in range(LISTS):
            table[g][i] = pending[g][i][:counts[g][i]]
    return table
