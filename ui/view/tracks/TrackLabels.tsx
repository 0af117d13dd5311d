// The labels of a track (reference and id, ports, paths) and its speed-limit signs, as page
// elements anchored in the scene.
import { Html } from '../ViewHtml';
import { useMemo, useState, type CSSProperties, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Vector3 } from 'three';

import { BlockIcon, SettingsIcon, SwitchIcon, TrackIcon } from '../../kit/icons';
import { placeBubble } from '../../kit/InfoTip';
import { formatRoadSpeed, roadSpeedLabel, roadSpeedUnit } from '../../state/units';
import { catalogueCurve, drawnCurve, portPose, TrackCurve, type PlacedTrack, type ViewCatalogue } from '../geometry';
import { SCENE_PER_MM, ZLayers } from '../scene';
import { divergingPaths } from '../turnouts';
import { divergingSign } from './trackLook';
import type { TrackShown } from './trackShown';
import { useViewOptions } from './ViewOptions';

interface Props {
  track: PlacedTrack;
  infra: ViewCatalogue;
}

/** Where a track's labels hang: the middle of its first drawn path, else among its ports. */
export function trackAnchor(track: PlacedTrack, infra: ViewCatalogue): Vector3 {
  const definition = infra.definitions?.[String(track.definition)];
  const first = definition?.paths?.[0];
  const curve = first === undefined ? null : drawnCurve(track, first, infra);
  if (curve) return curve.getPoint(0.5).add(new Vector3(0, 0, 0.05));
  const ports = (definition?.ports ?? []).map((id) => infra.ports?.[String(id)]).filter(Boolean);
  if (ports.length === 0) return new Vector3(0, 0, 0.05);
  const x = ports.reduce((sum, p) => sum + (p?.position.x ?? 0), 0) / ports.length;
  const y = ports.reduce((sum, p) => sum + (p?.position.y ?? 0), 0) / ports.length;
  return new Vector3(x * SCENE_PER_MM, y * SCENE_PER_MM, 0.05);
}

const box: CSSProperties = { pointerEvents: 'none', whiteSpace: 'nowrap', borderRadius: 4, fontFamily: 'var(--font-sans)' };

export function TrackLabels({ track, infra, shown }: Props & { shown: TrackShown }) {
  const { labels } = useViewOptions();
  const definition = infra.definitions?.[String(track.definition)] as (ViewCatalogue['definitions'] & {})[string] & { reference?: string };
  const anchor = useMemo(() => trackAnchor(track, infra), [track, infra]);
  const reference = (track as PlacedTrack & { reference?: string }).reference ?? definition?.reference;
  const showReference = labels.trackReference && Boolean(reference);
  return (
    <>
      {showReference || labels.trackId ? (
        <Html position={anchor} center zIndexRange={[10, 0]}>
          <div
            className="track-label"
            style={{ ...box, background: 'rgba(30, 41, 59, 0.85)', color: 'white', fontSize: 11, fontWeight: 700, border: '1px solid #3b82f6', padding: '2px 8px' }}
          >
            {showReference ? <span style={{ color: '#93c5fd' }}>{reference}</span> : null}
            {showReference && labels.trackId ? <span style={{ fontSize: 10, opacity: 0.65 }}> (T:{track.id})</span> : null}
            {!showReference && labels.trackId ? `T:${track.id}` : null}
          </div>
        </Html>
      ) : null}
      {labels.ports ? <PortLabels track={track} infra={infra} /> : null}
      {labels.paths ? <PathLabels track={track} infra={infra} /> : null}
      {labels.speedLimits ? <SpeedSigns track={track} infra={infra} anchor={anchor} shown={shown} /> : null}
    </>
  );
}

function PortLabels({ track, infra }: Props) {
  const definition = infra.definitions?.[String(track.definition)];
  const placed = useMemo(
    () =>
      (definition?.ports ?? []).flatMap((id) => {
        const pose = portPose(track, id, infra);
        const port = infra.ports?.[String(id)];
        if (!pose || !port) return [];
        // 10 mm inwards and 4 mm to the left of the way out.
        const inward = new Vector3(-Math.cos(pose.rotation), -Math.sin(pose.rotation), 0).multiplyScalar(10 * SCENE_PER_MM);
        const left = new Vector3(-Math.sin(pose.rotation), Math.cos(pose.rotation), 0).multiplyScalar(4 * SCENE_PER_MM);
        const position = pose.position.clone().add(inward).add(left).add(new Vector3(0, 0, 0.05));
        return [{ id, label: port.label ?? '', position }];
      }),
    [definition, track, infra],
  );
  return (
    <>
      {placed.map((p) => (
        <Html key={p.id} position={p.position} center zIndexRange={[10, 0]}>
          <div className="port-label" style={{ ...box, background: 'rgba(234, 179, 8, 0.8)', color: 'black', fontSize: 9, border: '1px solid #ca8a04', padding: '1px 4px' }}>
            {p.label} ({p.id})
          </div>
        </Html>
      ))}
    </>
  );
}

function PathLabels({ track, infra }: Props) {
  const definition = infra.definitions?.[String(track.definition)];
  const turnout = definition?.track_type === 'Turnout';
  const placed = useMemo(
    () =>
      (definition?.paths ?? []).flatMap((id) => {
        const curve = drawnCurve(track, id, infra);
        if (!curve) return [];
        return [{ id, position: curve.getPoint(0.5).add(new Vector3(0, 0, ZLayers.LABELS)), active: !turnout || track.active_path_id === id }];
      }),
    [definition, track, infra, turnout],
  );
  return (
    <>
      {placed.map((p) => (
        <Html key={p.id} position={p.position} center zIndexRange={[10, 0]}>
          <div
            className="path-label"
            style={{ ...box, background: 'rgba(30, 41, 59, 0.7)', fontSize: 9, padding: '1px 4px', color: p.active ? '#FFD700' : '#94a3b8', border: `1px solid ${p.active ? '#3b82f6' : '#475569'}` }}
          >
            P:{p.id}
          </div>
        </Html>
      ))}
    </>
  );
}

type SignKind = 'track' | 'block' | 'turnout' | 'project';

interface Sign {
  key: string;
  kind: SignKind;
  speed: number;
  title: string;
  detail: string;
  note?: string;
  position: Vector3;
  testId: string;
}

const BADGE: Record<SignKind, { colour: string; Icon: (p: { size?: number; color?: string }) => ReactNode }> = {
  track: { colour: 'var(--cat-library)', Icon: TrackIcon },
  block: { colour: 'var(--cat-block)', Icon: BlockIcon },
  turnout: { colour: 'var(--cat-switch)', Icon: SwitchIcon },
  project: { colour: '#475569', Icon: SettingsIcon },
};

function SpeedSigns({ track, infra, anchor, shown }: Props & { anchor: Vector3; shown: TrackShown }) {
  const { t } = useTranslation();
  const { metadata } = useViewOptions();
  const { divergingLimit, trackLimit, startingBlocks } = shown;
  const definition = infra.definitions?.[String(track.definition)];

  const signs = useMemo(() => {
    const unit = roadSpeedUnit(metadata?.speed_unit, metadata?.unit);
    const label = roadSpeedLabel(unit);
    const speedText = (mmS: number) => formatRoadSpeed(mmS, unit, metadata?.scale);
    const list: Sign[] = [];
    if (definition?.track_type === 'Turnout') {
      const sign = divergingSign(divergingLimit, metadata?.diverging_speed);
      if (sign) {
        for (const pathId of divergingPaths(definition, infra)) {
          const path = infra.paths?.[`${track.definition}_${pathId}`];
          const from = path && infra.ports?.[String(path.from_port)];
          const to = path && infra.ports?.[String(path.to_port)];
          if (!from || !to) continue;
          const curve = new TrackCurve(catalogueCurve(from, to), null);
          const note = sign.note
            ? t(sign.note.kind === 'project' ? 'speed_limit.sign.also_project' : 'speed_limit.sign.also_turnout', { speed: speedText(sign.note.speed), unit: label })
            : undefined;
          list.push({
            key: `diverging-${pathId}`,
            kind: sign.kind,
            speed: sign.speed,
            title: t(`speed_limit.sign.title_${sign.kind}`, { track: track.id }),
            detail: t(`speed_limit.sign.detail_${sign.kind}`, { track: track.id, speed: speedText(sign.speed), unit: label }),
            ...(note ? { note } : {}),
            position: curve.getPoint(0.7).add(new Vector3(0, 0, 0.05)),
            testId: `speed-limit-diverging-${track.id}-${pathId}`,
          });
        }
      }
    }
    const own = trackLimit;
    if (own !== undefined) {
      list.push({
        key: 'track',
        kind: 'track',
        speed: own,
        title: t('speed_limit.sign.title_track', { track: track.id }),
        detail: t('speed_limit.sign.detail_track', { speed: speedText(own), unit: label }),
        position: anchor.clone().add(new Vector3(0, 0.14, 0)),
        testId: `speed-limit-track-${track.id}`,
      });
    }
    const starting = startingBlocks.filter((b) => b.limit !== undefined);
    starting.forEach((block, i) => {
      const speed = block.limit as number;
      list.push({
        key: `block-${block.id}`,
        kind: 'block',
        speed,
        title: t('speed_limit.sign.title_block', { name: block.name || `#${block.id}` }),
        detail: t('speed_limit.sign.detail_block', { speed: speedText(speed), unit: label }),
        position: anchor.clone().add(new Vector3(0, -0.14 * (i + 1), 0)),
        testId: `speed-limit-block-${block.id}`,
      });
    });
    return list.map((s) => ({ ...s, shownSpeed: speedText(s.speed) }));
  }, [definition, divergingLimit, trackLimit, startingBlocks, metadata, track, infra, anchor, t]);

  return (
    <>
      {signs.map((sign) => (
        <Html key={sign.key} position={sign.position} center zIndexRange={[20, 10]}>
          <SpeedSign sign={sign} shownSpeed={sign.shownSpeed} />
        </Html>
      ))}
    </>
  );
}

function SpeedSign({ sign, shownSpeed }: { sign: Sign; shownSpeed: string }) {
  const [bubble, setBubble] = useState<{ left: number; top: number } | null>(null);
  const { colour, Icon } = BADGE[sign.kind];
  return (
    <div
      role="img"
      aria-label={`${sign.title}, ${shownSpeed}`}
      data-testid={sign.testId}
      className="speed-sign"
      style={{ position: 'relative', width: 22, height: 22 }}
      onMouseEnter={(event) => {
        const rect = event.currentTarget.getBoundingClientRect();
        setBubble(placeBubble(rect, 60, { width: window.innerWidth, height: window.innerHeight }));
      }}
      onMouseLeave={() => setBubble(null)}
    >
      <div
        style={{
          boxSizing: 'border-box',
          width: 22,
          height: 22,
          borderRadius: '50%',
          background: 'white',
          border: '3px solid #dc2626',
          color: '#111827',
          fontSize: 10,
          fontWeight: 800,
          display: 'grid',
          placeItems: 'center',
        }}
      >
        {shownSpeed}
      </div>
      <div style={{ position: 'absolute', right: -5, bottom: -5, width: 13, height: 13, borderRadius: '50%', background: colour, display: 'grid', placeItems: 'center' }}>
        <Icon size={9} color="white" />
      </div>
      {bubble ? (
        <div role="tooltip" className="info-tip-bubble visible" style={{ position: 'fixed', width: 240, left: bubble.left, top: bubble.top }}>
          <strong>{sign.title}</strong>
          <div>{sign.detail}</div>
          {sign.note ? <div style={{ color: 'var(--text-secondary)' }}>{sign.note}</div> : null}
        </div>
      ) : null}
    </div>
  );
}
