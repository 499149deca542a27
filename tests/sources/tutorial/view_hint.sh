#!/bin/bash
# A shipped hint scene drawn by the view tool over the built data: the box
# is cream with an orange border, its arrow points down, and nothing is
# drawn outside them.
set -u
root="$E2E_TMP/root"
mkdir -p "$root"
ln -s "$TARBELL_BUILT_DATA" "$root/data"
cat >"$root/hint.scene" <<'SCENE'
<Scene>
  <CameraParallel Name="Camera" Width="1024" Height="768" NearPlane="1" FarPlane="100"/>
  <Node Name="Hint" Children="data/tutorials/level01_pop.scene"/>
</Scene>
SCENE
shot="$E2E_TMP/shot.png"
if ! "$TARBELL_TOOL" view hint --root "$root" --size 1024x768 --frames 3 \
        --screenshot "$shot" >"$E2E_TMP/out" 2>"$E2E_TMP/log"; then
    echo "view failed:"; tail -n 20 "$E2E_TMP/log"; exit 1
fi
[ -z "${E2E_KEEP_SHOT:-}" ] || cp "$shot" "$E2E_KEEP_SHOT"
"$E2E_PNG_CHECK" "$shot" "$(dirname "$0")/view_hint.expected"
