// The speed dial: an arc with its ticks and a needle turning over 260° from empty to full.
import { FULL_GAUGE, MINI_GAUGE, needleAngle } from './locoCard';

interface Props {
  value: number;
  max: number;
  unit: string;
  /** Speed steps put their label first. */
  unitFirst: boolean;
  mini?: boolean;
}

const DEG = Math.PI / 180;

export function SpeedGauge({ value, max, unit, unitFirst, mini = false }: Props) {
  const g = mini ? MINI_GAUGE : FULL_GAUGE;
  const c = g.centre;
  const angle = needleAngle(value, max) * DEG;
  const at = (a: number, r: number) => [c + r * Math.cos(a), c + r * Math.sin(a)] as const;
  const [nx, ny] = at(angle, g.needleLength);
  const shown = Math.round(Math.abs(value));
  const unitLabel = <tspan fontSize={g.fontSize - 3} dy={-3}>{unit}</tspan>;
  return (
    <svg className={mini ? 'speed-gauge mini' : 'speed-gauge'} width={g.width} height={g.height} viewBox={`0 0 ${g.width} ${g.height + 10}`} role="img" aria-label={`${shown} ${unit}`}>
      <path
        d={`M ${g.arcFrom[0]} ${g.arcFrom[1]} A ${g.radius} ${g.radius} 0 1 1 ${g.arcTo[0]} ${g.arcTo[1]}`}
        fill="none"
        stroke="var(--gauge-track)"
        strokeWidth={g.arcStroke}
        strokeLinecap="round"
      />
      {g.ticks.map((fraction) => {
        const a = (-220 + 260 * fraction) * DEG;
        const [x1, y1] = at(a, g.radius - g.tickLength);
        const [x2, y2] = at(a, g.radius);
        return <line key={fraction} x1={x1} y1={y1} x2={x2} y2={y2} stroke="var(--border-color)" strokeWidth={1} />;
      })}
      <line className="speed-gauge__needle" x1={c} y1={c} x2={nx} y2={ny} stroke="var(--danger)" strokeWidth={g.needleStroke} strokeLinecap="round" />
      <circle cx={c} cy={c} r={g.hubRadius} fill="var(--text-primary)" />
      <text x={c} y={c + g.textBelow} textAnchor="middle" fontSize={g.fontSize} fontWeight={mini ? 700 : undefined} fill="var(--text-primary)">
        {unitFirst ? (
          <>
            {unitLabel} {shown}
          </>
        ) : (
          <>
            {shown} {unitLabel}
          </>
        )}
      </text>
    </svg>
  );
}
